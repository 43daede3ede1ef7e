/*
 * Lays samples on keys by sorting the pitched ones by root, keeping one per note and splitting the
 * keys between neighbours. Without any pitch, an empty list included, the result is a drum kit.
 */
#include "instrument/key_mapping.h"

#include <algorithm>

namespace {

KeyMap MapDrums(qsizetype count)
{
    KeyMap map;
    map.drumKit = true;
    for (int k = 0; k < count; ++k) {
        const int key = FirstDrumKey + k;
        // Sample 91 gets key 127; from 92 on there is no key left.
        if (key > 127)
            map.unmapped.append(k);
        else
            map.zones.append(KeyZone{k, key, key, key, 0});
    }
    return map;
}

}  // namespace

KeyMap MapKeys(const QList<std::optional<SampleRoot>>& roots)
{
    QList<int> pitched;
    for (int k = 0; k < roots.size(); ++k) {
        if (roots[k])
            pitched.append(k);
    }
    if (pitched.isEmpty())
        return MapDrums(roots.size());

    KeyMap map;
    for (int k = 0; k < roots.size(); ++k) {
        if (!roots[k])
            map.unmapped.append(k);
    }
    // Entries of one note keep their order: the index breaks the tie (libstdc++
    // 12's stable_sort warns under newer clangs).
    std::sort(pitched.begin(), pitched.end(),
              [&](int a, int b) { return roots[a]->note != roots[b]->note ? roots[a]->note < roots[b]->note : a < b; });
    // Equal notes are adjacent after the sort, so comparing with the last kept is enough. Two kept
    // roots at 60 would end the first zone at 59, below its own root.
    QList<int> kept;
    for (const int k : pitched) {
        if (!kept.isEmpty() && roots[kept.back()]->note == roots[k]->note)
            map.unmapped.append(k);
        else
            kept.append(k);
    }
    // Samples without a pitch went in before the repeated roots; sorting restores the instrument's
    // order.
    std::sort(map.unmapped.begin(), map.unmapped.end());
    for (qsizetype z = 0; z < kept.size(); ++z) {
        const SampleRoot& root = *roots[kept[z]];
        KeyZone zone{kept[z], 0, 127, root.note, -root.cents};
        // The upper of two roots takes the key halfway between them.
        if (z > 0)
            zone.lowKey = (roots[kept[z - 1]]->note + root.note + 1) / 2;
        // Mirrors the next zone's lowKey: roots 60 and 64 meet at 62, so this one ends at 61.
        if (z + 1 < kept.size())
            zone.highKey = (root.note + roots[kept[z + 1]]->note + 1) / 2 - 1;
        map.zones.append(zone);
    }
    return map;
}
