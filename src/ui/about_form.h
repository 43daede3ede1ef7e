#pragma once

#include <QDialog>
#include <QPixmap>
#include <QPointer>

class LinkOpener;
class QLabel;
class QPushButton;

// The program's name and version, the credit line, a one-sentence
// description, the licence with its full text a click away and the link to
// the program's web page.
//
// It is a window of its own, not a child of the main window: the main
// window is disabled while this one shows, and a child would be disabled
// with it. It is deleted when it closes, or with the main window when that
// goes first.
class AboutForm : public QDialog {
    Q_OBJECT

public:
    // Disables `mainWindow`, places a new About window over it and shows it
    // without making it modal. `mainWindow` is enabled again however the
    // About window closes.
    static AboutForm* ShowOver(QWidget& mainWindow, LinkOpener& linkOpener);

    AboutForm(QWidget& mainWindow, LinkOpener& linkOpener);
    ~AboutForm() override;

    // The 32 x 32 picture beside the title: a bank's sample as a wave.
    static QPixmap DrawIcon();

    // The client area as laid out, in pixels.
    static constexpr int ClientWidth = 344;
    static constexpr int ClientHeight = 220;

protected:
    // Keeps the window above the main one, which owns it without being its
    // parent, and centres it again with its frame.
    void showEvent(QShowEvent* event) override;
    // Closing by any means (OK, Enter, Escape, the title bar) hides the window first.
    void hideEvent(QHideEvent* event) override;
    // A click on the address opens it.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    // The licence's full text in a window over this one.
    void ShowLicence();
    void FillAbout();
    void PlaceOverMainWindow();
    void EnableMainWindow();

    QPointer<QWidget> mainWindow;
    LinkOpener& linkOpener;
    QLabel* picIcon = nullptr;
    QLabel* lblTitle = nullptr;
    QLabel* lblDescription = nullptr;
    QLabel* lblLicence = nullptr;
    QLabel* labelUrl = nullptr;
    QPushButton* cmdLicence = nullptr;
    QPushButton* cmdOk = nullptr;
};
