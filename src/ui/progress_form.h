#pragma once

#include <QPointer>
#include <QWidget>

class QFrame;
class QLabel;

// The small window an export shows: a bar whose fill grows with the
// percentage reported through SetProgress, under a line naming the bank and
// the sample being converted ("RAM2.PCM: 3 of 40"), and a caption naming the
// bank. The user cannot close it; it is only hidden between
// exports and deleted with its owner.
//
// It is a window of its own, not a child of the main window: the main
// window is disabled while an export runs, and the progress window must not
// be disabled with it.
class ProgressForm : public QWidget {
    Q_OBJECT

public:
    // Places the window over `mainWindow`, which must outlive it.
    explicit ProgressForm(const QWidget& mainWindow);

    // Sets the fill to `percent` of the bar's inside, no wider than the
    // inside and no narrower than empty, then repaints and lets pending
    // window events run.
    void SetProgress(int percent);
    // The percentage last given to SetProgress, before any clamping.
    int Percent() const { return percent; }
    // Names sample `k` of the `n` of `bank` on the line above the bar.
    void ShowSample(const QString& bank, int k, int n);
    // "bank: k of n"
    static QString CaptionText(const QString& bank, int k, int n);

    // The client area as laid out, in pixels; the line above the bar and a
    // larger font grow it.
    static constexpr int ClientWidth = 312;
    static constexpr int ClientHeight = 53;

protected:
    // Refused: the window stays loaded for the rest of the run.
    void closeEvent(QCloseEvent* event) override;
    // Keeps the window above the main one, which owns it without being its parent.
    void showEvent(QShowEvent* event) override;

private:
    void GrowToFit();
    void ArrangeProgress();
    void PlaceOverMainWindow();
    int InsideWidth() const;

    QPointer<const QWidget> mainWindow;
    QFrame* shapeBorder = nullptr;
    QWidget* shapeProgress = nullptr;
    QLabel* labelProgress = nullptr;
    int percent = 0;
};
