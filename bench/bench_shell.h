#pragma once

#include "shell/shell.h"

#include <QElapsedTimer>
#include <QStringList>

// Stand-ins for the operating-system services, for timing the windows:
// nothing plays or opens, and the message boxes are written down with the
// moment the first one showed instead of waiting for a click.

class SilentAudio final : public Audio {
public:
    void PlayWave(const QString& path) override { played.append(path); }
    void StopSound() override {}

    QStringList played;
};

class RuntimeFolder final : public Functions {
public:
    explicit RuntimeFolder(const QString& folder) : folder(folder) {}
    QString GetTempFolder() const override { return folder; }
    // No cache on disk: every preview is timed in the runtime folder.
    QString GetCacheFolder() const override { return {}; }

private:
    QString folder;  // ending in "/"
};

class CancelledFolderPicker final : public FolderBrowse {
public:
    QString BrowseForFolder(QWidget*, const QString&, const QString&) override { return {}; }
};

class NoLinks final : public LinkOpener {
public:
    bool OpenLink(const QUrl&) override { return false; }
};

class TimedBoxes final : public MessageBoxes {
public:
    void Show(QWidget*, const QString& text, MessageIcon) override
    {
        if (texts.isEmpty())
            firstShown = clock.nsecsElapsed();
        texts.append(text);
    }
    void ShowList(QWidget* owner, const QList<MessageParagraph>& paragraphs, MessageIcon icon) override
    {
        Show(owner, ShortenMessage(paragraphs).text, icon);
    }

    QElapsedTimer clock;   // started by the benchmark where its path begins
    qint64 firstShown = -1;  // nanoseconds on `clock`
    QStringList texts;
};

class UnusedClipboard final : public Clipboard {
public:
    void SetText(const QString&) override {}
};

// All of them, with the Shell the main window takes.
struct BenchShell {
    explicit BenchShell(const QString& runtimeFolder) : functions(runtimeFolder) {}

    SilentAudio audio;
    RuntimeFolder functions;
    CancelledFolderPicker folderBrowse;
    NoLinks linkOpener;
    TimedBoxes messageBoxes;
    UnusedClipboard clipboard;

    Shell shell() { return Shell{audio, functions, folderBrowse, linkOpener, messageBoxes, clipboard}; }
};
