#pragma once

#include "export/export_run.h"
#include "shell/message_list.h"

#include <QList>

// The error an export leaves for the user: each bank that ended early with
// the reason, each name that was skipped, and each file that was written
// but could not be flushed to the disk, under an opening that tells a run
// that only skipped names from one that failed. Empty when every bank was
// extracted whole.
QList<MessageParagraph> ExportReport(const QList<BankExport>& banks, const QList<Error>& unflushed = {});
