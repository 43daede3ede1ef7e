#pragma once

#include <QLabel>

// A one-line label for a name that must never show cut: a name longer than
// `characterLimit`, or wider than the label, is drawn with its middle elided,
// and its tooltip is then the whole name. text() always holds the whole name,
// so what reads the label (a screen reader too) gets all of it.
class ElidedNameLabel : public QLabel {
    Q_OBJECT

public:
    ElidedNameLabel(const QString& text, int characterLimit, QWidget* parent = nullptr);

    // The text as drawn.
    QString ShownText() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int characterLimit;
};
