#pragma once

#include "bank_builder.h"
#include "build_settings.h"
#include "fake_shell.h"
#include "faulty_file_system.h"
#include "folder_helpers.h"
#include "ui/main_form.h"

#include <QApplication>
#include <QByteArrayList>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontInfo>
#include <QLabel>
#include <QList>
#include <QListWidget>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// What the window tests share: fresh folders and fake services for every test
// case, and the small steps that drive and read the main window.

// A test class derives from this beside QObject, calls StartFixture() from
// its init() and EndFixture() from its cleanup(), after dropping any window.
class WindowFixture {
protected:
    std::unique_ptr<QTemporaryDir> programFolder;
    std::unique_ptr<QTemporaryDir> tempFolder;
    std::unique_ptr<QTemporaryDir> otherFolder;  // for what lies outside both
    std::unique_ptr<FakeShell> fakes;
    // What OpenMainForm's window encodes FLAC and AIFF files with; the tests
    // that write them hand in the real encoding.
    const SoundEncoding* encoding = nullptr;
    // What the windows' files go through: the system's own operations, but
    // every file system has room to spare, so that no test depends on how
    // full the machine's disk is when the preview weighs its cache.
    std::unique_ptr<FaultyFileSystem> roomyFiles;

    void StartFixture()
    {
        programFolder = std::make_unique<QTemporaryDir>();
        tempFolder = std::make_unique<QTemporaryDir>();
        otherFolder = std::make_unique<QTemporaryDir>();
        fakes = std::make_unique<FakeShell>();
        fakes->functions.tempFolder = tempFolder->path() + u'/';
        roomyFiles = std::make_unique<FaultyFileSystem>();
        roomyFiles->AnswerSpace(DiskSpace{qint64(1) << 40, qint64(1) << 41});
    }

    void EndFixture()
    {
        roomyFiles.reset();
        fakes.reset();
        otherFolder.reset();
        tempFolder.reset();
        programFolder.reset();
    }

    // Where the main window keeps the preview files.
    QString PreviewFolder() const { return tempFolder->path() + QStringLiteral("/pa1x/"); }

    // The main window over the program folder, shown on the fake services.
    std::unique_ptr<MainForm> OpenMainForm() const
    {
        return Shown(std::make_unique<MainForm>(fakes->shell(), programFolder->path(), nullptr, *roomyFiles, encoding));
    }

    static std::unique_ptr<MainForm> Shown(std::unique_ptr<MainForm> form)
    {
        form->show();
        if (!QTest::qWaitForWindowExposed(form.get()))
            qWarning("the main window was not exposed");
        // The warnings of the start-up's scan open once the window shows.
        QCoreApplication::processEvents();
        return form;
    }
};

// The main window's caption: title and version.
inline QString Title()
{
    return QStringLiteral("%1 %2.%3.%4")
        .arg(QString::fromUtf8(BuildSettings::Title))
        .arg(BuildSettings::Major)
        .arg(BuildSettings::Minor)
        .arg(BuildSettings::Revision);
}

// A bank file of the given instrument names, each with the builder's sample.
inline QString Bank(const QString& folder, const QString& name, const QByteArrayList& instruments)
{
    BankBuilder builder;
    for (const QByteArray& instrument : instruments)
        builder.Add(instrument);
    return builder.Write(folder, name);
}

inline QStringList Lines(const QListWidget* list)
{
    QStringList lines;
    for (int row = 0; row < list->count(); ++row)
        lines.append(list->item(row)->text());
    return lines;
}

inline QList<int> SelectedRows(const QListWidget* list)
{
    QList<int> rows;
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->isSelected())
            rows.append(row);
    }
    return rows;
}

inline QStringList CatalogueNames(const MainForm& form)
{
    QStringList names;
    for (int index = 1; index <= form.State().catalogue.Count(); ++index)
        names.append(form.State().catalogue.Name(index));
    return names;
}

// A mouse click on line `row` of `list`, as the user makes it.
inline void ClickRow(QListWidget* list, int row, Qt::KeyboardModifiers modifiers = {})
{
    QVERIFY(row < list->count());
    const QRect place = list->visualItemRect(list->item(row));
    QVERIFY(!place.isEmpty());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, place.center());
}

inline void Click(QCheckBox* check)
{
    QTest::mouseClick(check, Qt::LeftButton);
}

inline QStringList WaveLabels(const MainForm& form)
{
    const MainControls& c = form.Controls();
    return {c.labelWaveSize->text(), c.labelWaveRate->text(), c.labelWaveDutartion->text()};
}

inline QStringList InstrumentLabels(const MainForm& form)
{
    return {form.Controls().labelPcmFile->text(), form.Controls().labelSequence->text()};
}

inline QString IconName(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::None:
        return QStringLiteral("plain");
    case MessageIcon::Error:
        return QStringLiteral("error");
    case MessageIcon::Warning:
        return QStringLiteral("warning");
    case MessageIcon::Information:
        return QStringLiteral("information");
    }
    return {};
}

// The boxes shown as "icon: text", so a failing comparison shows them whole.
inline QStringList Boxes(const FakeMessageBoxes& boxes)
{
    QStringList texts;
    for (const FakeMessageBoxes::Box& box : boxes.boxes)
        texts.append(IconName(box.icon) + QStringLiteral(": ") + box.text);
    return texts;
}

// Makes `family` at `points` the application's font, which the windows made
// from then on take as the desktop's, until it goes. fontconfig puts another
// font in the place of one that is missing, so a test checks Missing().
class ApplicationFont {
public:
    ApplicationFont(const QString& family, double points)
    {
        QFont font(family);
        font.setPointSizeF(points);
        const QString given = QFontInfo(font).family();
        if (given != family)
            missing =
                QStringLiteral("The font \"%1\" is not installed (fontconfig gives \"%2\" for it); "
                               "scripts/prepare installs fonts-dejavu-core, fonts-liberation2 and fonts-noto-core.")
                    .arg(family, given);
        QApplication::setFont(font);
    }
    ~ApplicationFont() { QApplication::setFont(saved); }
    ApplicationFont(const ApplicationFont&) = delete;
    ApplicationFont& operator=(const ApplicationFont&) = delete;

    // Why the font asked for is not the one given; empty when it is.
    const QString& Missing() const { return missing; }

private:
    QFont saved = QApplication::font();
    QString missing;
};

// Small enough that no caption needs more room than the window was laid out
// with, so every control stands at its place as laid out.
inline constexpr double LaidOutPoints = 6;
