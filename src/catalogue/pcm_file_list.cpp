#include "pcm_file_list.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>

namespace {

bool IsBankFile(const QFileInfo& info)
{
    // isFile() follows links and is false for folders, pipes, devices,
    // dangling links and link loops, so none of those is ever opened.
    return info.fileName().endsWith(QStringLiteral(".pcm"), Qt::CaseInsensitive) && info.isFile();
}

void SortNaturally(QStringList& names)
{
    // The C locale ignores numeric mode, so a fixed locale keeps the order
    // the same on every machine.
    QCollator collator{QLocale(QLocale::English)};
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(names.begin(), names.end(), [&collator](const QString& a, const QString& b) {
        const int order = collator.compare(a, b);
        // Names equal but for case still get one fixed order.
        return order != 0 ? order < 0 : a < b;
    });
}

} // namespace

QStringList ListPcmFiles(const QString& folder)
{
    QStringList names;
    const QDir dir(folder);
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files)) {
        if (IsBankFile(info))
            names.append(info.fileName());
    }
    SortNaturally(names);
    return names;
}
