#pragma once

#include "base/error.h"
#include "shell/message_list.h"

#include <QList>
#include <QString>

// A paragraph of a list box: `opening`, then each failure on a line of its
// own, with the file or folder it concerns.
MessageParagraph ErrorParagraph(const QString& opening, const QList<Error>& failures);
