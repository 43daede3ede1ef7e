#pragma once

#include <QList>
#include <QRect>
#include <QSize>

// One control of a hand-placed arrangement: its place as laid out, the room
// it may fill without touching another control (its place, or more where
// free space lies beside it; always from the place's top left corner), and
// the size its content needs.
struct Growth {
    QRect place;
    QRect room;
    QSize need;
    // A list or a frame stretches with the edges it spans; a label or a
    // check box, whose box only holds its text, keeps its laid-out size
    // unless its need is larger.
    bool stretches = true;
};

// The places grown so that every room holds its need while the arrangement
// stays. Along each axis every edge keeps at least its laid-out distance from
// the edge before it; where a room is too short, the missing length is added
// at its far edge, so everything beyond that edge moves along and whatever
// spans it stretches. Each control then takes its stretched place (or, if
// it does not stretch, its laid-out size) or its need, whichever is larger,
// from the place's top left corner.
//
// Edges only ever move apart, so places that did not overlap still do not,
// a place inside another stays inside, and edges that were equal stay equal.
QList<QRect> GrowPlaces(const QList<Growth>& growths);

// The room of `place` on its row: the place widened to the right up to `gap`
// pixels before the nearest of `others` that shares some of its height and
// lies to its right, or the place itself when none does. `others` may hold
// `place` itself.
QRect RoomOnRow(const QRect& place, const QList<QRect>& others, int gap);

// Along one axis, every edge at or past `from` moves by `by`.
struct EdgeShift {
    int from = 0;
    int by = 0;
};

// `place` with each edge moved by all the shifts it is at or past, along
// each axis. A place that does not stretch keeps its size and only moves
// with its left and top edges.
QRect ShiftedPlace(const QRect& place, bool stretches, const QList<EdgeShift>& across, const QList<EdgeShift>& down);
