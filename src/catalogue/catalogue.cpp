/*
 * Keeps two lists in step, records and names, where the same index means the same instrument. Both
 * start with a placeholder in slot 0, so the count is one less than the size.
 */
#include "catalogue.h"

int Catalogue::Count() const
{
    return int(records.size()) - 1;
}

const InstrumentRecord& Catalogue::Record(int index) const
{
    Q_ASSERT(index >= 0 && index <= Count());
    return records[size_t(index)];
}

InstrumentRecord& Catalogue::Record(int index)
{
    Q_ASSERT(index >= 0 && index <= Count());
    return records[size_t(index)];
}

const QString& Catalogue::Name(int index) const
{
    Q_ASSERT(index >= 0 && index <= Count());
    return names[index];
}

bool Catalogue::Add(int pcmIndex, EntryIndex entryIndex, const QString& name)
{
    if (Count() >= CatalogueCapacity)
        return false;
    // Both lists grow together; an index valid in one must be valid in the other.
    records.push_back(InstrumentRecord{pcmIndex, entryIndex, 0, 0});
    names.append(name);
    return true;
}

void Catalogue::Clear()
{
    // Slot 0 stays as the unused placeholder so indices start at 1.
    records.assign(1, InstrumentRecord{});
    names = QStringList(QString());
}

int Catalogue::FirstIndexOfBank(int pcmIndex) const
{
    for (int index = 1; index <= Count(); ++index) {
        if (records[size_t(index)].pcmIndex == pcmIndex)
            return index;
    }
    // 0 is free to mean "none", since no instrument has that index.
    return 0;
}
