#pragma once

#include <QList>
#include <QString>

#include <optional>

// "Select one PCM at a time", as the refusal reads.
QString OneBankText();

// The one rule for every action on the instrument list's lines that works
// on one bank at a time: the preview (a click, Space, "Play"), the drag-out
// and "Export Instruments…", and any later export of picked instruments.
// With two or more lines of the bank list selected it refuses, in every
// view: in the per-bank view the lines of the banks follow one another and
// cannot be told apart, and the catalogue views, where each line names its
// bank, refuse as well, so that one selection never allows an action in one
// view that it refuses in the next. No value: the action may go on.
std::optional<QString> OneBankRefusal(const QList<int>& selectedBanks);
