#include "batch_list.h"

#include "bank_listing.h"
#include "bank_path.h"

#include <QJsonArray>
#include <QJsonDocument>

// Lists the banks in the order given, in one of two output shapes. Tab-separated lines are written
// bank by bank, while JSON objects are collected until the loop ends, because the array must be
// one document. In JSON mode the failures therefore appear before the listing.
ExitStatus ListBanks(const QStringList& banks, bool pitch, bool json, QTextStream& listing, QTextStream& failures)
{
    bool allRead = true;
    QJsonArray objects;
    if (!json)
        listing << BankListingHeader(pitch) << '\n';
    for (const QString& argument : banks) {
        const BankListing bank = ListBank(argument, pitch);
        if (json) {
            objects.append(BankListingJson(bank, pitch));
        } else {
            for (const QString& line : BankListingLines(bank, pitch))
                listing << line << '\n';
            // The lines go out before the failure that cut them short is named.
            listing.flush();
        }
        // A damaged bank only lowers the final status; what was read of it is already listed or
        // collected.
        if (bank.damage) {
            failures << BankFailureText(argument, *bank.damage) << '\n';
            failures.flush();
            allRead = false;
        }
    }
    if (json) {
        listing << QString::fromUtf8(QJsonDocument(objects).toJson(QJsonDocument::Indented));
        listing.flush();
    }
    return allRead ? ExitStatus::Done : ExitStatus::BankFailed;
}
