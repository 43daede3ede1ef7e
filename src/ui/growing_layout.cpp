/*
 * Moves and grows hand-laid rectangles by working on their edges, one axis at a time. GrowPlaces
 * splits each rectangle into two spans, has GrowAxis map old edges to new ones on each axis, and
 * rebuilds the rectangles from both maps. RoomOnRow and ShiftedPlace stand apart from that path:
 * one measures free width beside a place, the other adds given shifts to its edges.
 */
#include "growing_layout.h"

#include <algorithm>
#include <map>
#include <set>

namespace {

// One axis of a place or room, as a start and an end past its last pixel.
struct Span {
    int start = 0;
    int end = 0;
};

using EdgeMoves = std::map<int, int>;  // edge as laid out -> edge grown

// Walks the edges of one axis from the smallest: each keeps its distance
// from the edge before it, and goes further when a room ending on it needs
// more length than its start leaves.
EdgeMoves GrowAxis(const QList<Span>& places, const QList<Span>& rooms, const QList<int>& needs)
{
    // Equal edges collapse into one entry, so aligned controls stay aligned.
    std::set<int> edges;
    for (const QList<Span>* spans : {&places, &rooms}) {
        for (const Span& span : *spans) {
            edges.insert(span.start);
            edges.insert(span.end);
        }
    }
    EdgeMoves moves;
    if (edges.empty())
        return moves;
    int laidOut = *edges.begin();
    int grown = laidOut;
    for (const int edge : edges) {
        grown += edge - laidOut;
        for (qsizetype k = 0; k < rooms.size(); ++k) {
            // A start below `edge` was mapped earlier in the walk, so at() finds it. A room from 0
            // to 50 needing 80 puts edge 50 at 80, and an edge laid out at 60 then lands at 90.
            if (rooms[k].end == edge && rooms[k].start < edge)
                grown = std::max(grown, moves.at(rooms[k].start) + needs[k]);
        }
        moves[edge] = grown;
        laidOut = edge;
    }
    return moves;
}

Span Horizontal(const QRect& rect)
{
    return {rect.x(), rect.x() + rect.width()};
}
Span Vertical(const QRect& rect)
{
    return {rect.y(), rect.y() + rect.height()};
}

bool SharesRows(const QRect& a, const QRect& b)
{
    // The comparisons are strict, so rectangles that merely touch share no row.
    return a.y() < b.y() + b.height() && b.y() < a.y() + a.height();
}

}  // namespace

QList<QRect> GrowPlaces(const QList<Growth>& growths)
{
    QList<Span> placesX, placesY, roomsX, roomsY;
    QList<int> needsX, needsY;
    for (const Growth& growth : growths) {
        placesX.append(Horizontal(growth.place));
        placesY.append(Vertical(growth.place));
        roomsX.append(Horizontal(growth.room));
        roomsY.append(Vertical(growth.room));
        needsX.append(growth.need.width());
        needsY.append(growth.need.height());
    }
    const EdgeMoves movesX = GrowAxis(placesX, roomsX, needsX);
    const EdgeMoves movesY = GrowAxis(placesY, roomsY, needsY);
    QList<QRect> places;
    for (qsizetype k = 0; k < growths.size(); ++k) {
        const Growth& growth = growths[k];
        const QPoint topLeft(movesX.at(placesX[k].start), movesY.at(placesY[k].start));
        const QSize stretched(movesX.at(placesX[k].end) - topLeft.x(), movesY.at(placesY[k].end) - topLeft.y());
        const QSize size = growth.stretches ? stretched : growth.place.size();
        // A place 40 wide in a room of 100 needing 90 moves no edge; only this widens it.
        places.append(QRect(topLeft, size.expandedTo(growth.need)));
    }
    return places;
}

QRect RoomOnRow(const QRect& place, const QList<QRect>& others, int gap)
{
    const int end = place.x() + place.width();
    int roomEnd = end;
    bool found = false;
    for (const QRect& other : others) {
        if (other == place || !SharesRows(place, other) || other.x() < end)
            continue;
        roomEnd = found ? std::min(roomEnd, other.x() - gap) : other.x() - gap;
        found = true;
    }
    QRect room = place;
    // A neighbour closer than `gap` must not narrow the room: with an end of 100, a neighbour at
    // 104 and a gap of 8, 96 gives way to 100.
    room.setWidth(std::max(end, roomEnd) - place.x());
    return room;
}

namespace {

int Shifted(int edge, const QList<EdgeShift>& shifts)
{
    int moved = edge;
    for (const EdgeShift& shift : shifts) {
        // Tests the laid-out edge, not `moved`, so the order of the shifts does not matter.
        if (edge >= shift.from)
            moved += shift.by;
    }
    return moved;
}

}  // namespace

QRect ShiftedPlace(const QRect& place, bool stretches, const QList<EdgeShift>& across, const QList<EdgeShift>& down)
{
    const QPoint topLeft(Shifted(place.x(), across), Shifted(place.y(), down));
    if (!stretches)
        return QRect(topLeft, place.size());
    // The end shifts on its own, so a shift starting inside the place stretches it.
    const QPoint end(Shifted(place.x() + place.width(), across), Shifted(place.y() + place.height(), down));
    return QRect(topLeft, QSize(end.x() - topLeft.x(), end.y() - topLeft.y()));
}
