#pragma once

#include "shell/shell.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>

// Stand-ins for the operating-system services: they record what the windows
// ask of them and answer as a test sets them up, so no test plays sound,
// opens a browser or blocks on a modal box.

class FakeAudio final : public Audio {
public:
    void PlayWave(const QString& path) override { played.append(path); }
    void StopSound() override { ++stops; }

    QStringList played;
    int stops = 0;
};

class FakeFunctions final : public Functions {
public:
    QString GetTempFolder() const override { return tempFolder; }
    QString GetCacheFolder() const override { return cacheFolder; }

    QString tempFolder;   // set by the test, ending in "/"
    QString cacheFolder;  // likewise; empty keeps every preview in tempFolder
};

class FakeFolderBrowse final : public FolderBrowse {
public:
    struct Call {
        QPointer<QWidget> owner;
        QString initialPath;
        QString title;
    };

    QString BrowseForFolder(QWidget* owner, const QString& initialPath, const QString& title) override
    {
        calls.append({owner, initialPath, title});
        return answer;
    }

    QString answer;  // the empty text stands for a cancelled picker
    QList<Call> calls;
};

class FakeLinkOpener final : public LinkOpener {
public:
    bool OpenLink(const QUrl& address) override
    {
        opened.append(address);
        return succeeds;
    }

    bool succeeds = true;
    QList<QUrl> opened;
};

class FakeMessageBoxes final : public MessageBoxes {
public:
    struct Box {
        QPointer<QWidget> owner;
        QString text;  // as a box on a screen of any size shows it
        MessageIcon icon;
        QString details;  // the whole list, when the text leaves lines out
    };

    void Show(QWidget* owner, const QString& text, MessageIcon icon) override { boxes.append({owner, text, icon, {}}); }
    void ShowList(QWidget* owner, const QList<MessageParagraph>& paragraphs, MessageIcon icon) override
    {
        const ShortenedMessage message = ShortenMessage(paragraphs);
        boxes.append({owner, message.text, icon, message.details});
    }

    QList<Box> boxes;
};

class FakeClipboard final : public Clipboard {
public:
    void SetText(const QString& text) override { texts.append(text); }

    QStringList texts;  // every text put on the clipboard, the last one on it now
};

// All fakes together, with the Shell a window takes.
struct FakeShell {
    FakeAudio audio;
    FakeFunctions functions;
    FakeFolderBrowse folderBrowse;
    FakeLinkOpener linkOpener;
    FakeMessageBoxes messageBoxes;
    FakeClipboard clipboard;

    Shell shell() { return Shell{audio, functions, folderBrowse, linkOpener, messageBoxes, clipboard}; }
};
