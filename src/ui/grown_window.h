#pragma once

#include <QList>
#include <QSize>

#include <utility>

class QWidget;

// Grows a small window laid out by hand for its font: each control, a
// child of the window at its laid-out place, gets at least the size it
// needs, and the controls beyond it move along so the arrangement stays
// (GrowPlaces). Returns the window's inside, grown from `area` as far as
// they need.
QSize GrowControls(const QList<std::pair<QWidget*, QSize>>& needs, const QSize& area);

// The size a label's text takes in its font, every line of it; a label that
// wraps keeps its width and takes the height its text wraps to.
QSize TextNeed(const QWidget& label);
