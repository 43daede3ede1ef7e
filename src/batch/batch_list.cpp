#include "batch_list.h"

#include "bank_listing.h"
#include "bank_path.h"

ExitStatus ListBanks(const QStringList& banks, QTextStream& listing, QTextStream& failures)
{
    bool allRead = true;
    listing << BankListingHeader() << '\n';
    for (const QString& argument : banks) {
        const BankListing bank = ListBank(argument);
        for (const QString& line : bank.lines)
            listing << line << '\n';
        // The lines go out before the failure that cut them short is named.
        listing.flush();
        if (bank.damage) {
            failures << BankFailureText(argument, *bank.damage) << '\n';
            failures.flush();
            allRead = false;
        }
    }
    return allRead ? ExitStatus::Done : ExitStatus::BankFailed;
}
