/*
 * Builds the instrument list's context menu once, then places it and sets its items afresh on each
 * opening. The current line and the selected lines are kept apart: playing and copying work on the
 * first, both exports on the second. An export choice turns the selected lines into bank and entry
 * index pairs and hands them on by signal, so nothing is exported here.
 */
#include "instrument_menu.h"

#include "catalogue/catalogue.h"
#include "catalogue/instrument_view.h"
#include "shell/clipboard.h"
#include "shell/message_boxes.h"
#include "ui/bank_list_selection.h"

#include <QListWidget>
#include <QMenu>

namespace {

QAction* AddItem(QMenu* menu, const char* name, const QString& caption)
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

}  // namespace

InstrumentMenu::InstrumentMenu(QWidget& window, const InstrumentMenuControls& controls, Clipboard& clipboard,
                               MessageBoxes& messageBoxes, const InstrumentView& view, const Catalogue& catalogue)
    : window(window), controls(controls), clipboard(clipboard), messageBoxes(messageBoxes), view(view),
      catalogue(catalogue)
{
    setObjectName(QStringLiteral("InstrumentMenu"));
    menu = new QMenu(controls.instruments);
    menu->setObjectName(QStringLiteral("MInstruments"));
    play = AddItem(menu, "MIPlay", QStringLiteral("&Play"));
    // Space plays in the list itself; here the key only shows that, and
    // works while the menu is open.
    play->setShortcut(QKeySequence(Qt::Key_Space));
    // The default context would let Space act across the whole window; this one ties it to the
    // menu.
    play->setShortcutContext(Qt::WidgetShortcut);
    copyName = AddItem(menu, "MICopyName", QStringLiteral("&Copy Name"));
    menu->addSeparator();
    exportInstruments = AddItem(menu, "MIExportInstruments", QStringLiteral("&Export Instruments\u2026"));
    exportSampler = AddItem(menu, "MIExportSampler", QStringLiteral("Export as &Sampler Instrument\u2026"));
    // Adding a shared action does not pass its ownership to the menu, and its enabled state is not
    // touched here.
    menu->addAction(controls.openWavFolder);
    connect(play, &QAction::triggered, this, &InstrumentMenu::PlayRequested);
    connect(copyName, &QAction::triggered, this, &InstrumentMenu::CopyCurrentName);
    connect(exportInstruments, &QAction::triggered, this, [this] {
        // Only a refusal stops the signal; an empty list still goes out.
        if (const auto picked = SelectedInstruments())
            emit ExportRequested(*picked);
    });
    connect(exportSampler, &QAction::triggered, this, [this] {
        if (const auto picked = SelectedInstruments())
            emit SamplerExportRequested(*picked);
    });
}

// Below the current line, as a menu opened from the keyboard stands in a list.
QPoint InstrumentMenu::KeyboardPlace() const
{
    // Works in viewport coordinates until the last step. A line at y 40, 20 high, gives y 59,
    // since QRect's bottom is top + height - 1. With no current line, or one scrolled out of
    // sight, the top left corner serves.
    const QListWidget* list = controls.instruments;
    QPoint place = list->viewport()->rect().topLeft();
    if (const QListWidgetItem* current = list->currentItem()) {
        const QRect line = list->visualItemRect(current);
        if (list->viewport()->rect().intersects(line))
            place = line.bottomLeft();
    }
    return list->viewport()->mapToGlobal(place);
}

void InstrumentMenu::ShowBelowCurrentLine()
{
    ShowAt(KeyboardPlace());
}

void InstrumentMenu::ShowAt(const QPoint& globalPlace)
{
    const QListWidget* list = controls.instruments;
    // A line can be current without being selected, as after Ctrl+Space, so the two are tested
    // separately.
    const bool current = list->currentItem() != nullptr;
    play->setEnabled(current);
    copyName->setEnabled(current);
    exportInstruments->setEnabled(!list->selectedItems().isEmpty());
    exportSampler->setEnabled(!list->selectedItems().isEmpty());
    // Returns at once; the choice arrives later through the actions' triggered signals.
    menu->popup(globalPlace);
}

void InstrumentMenu::CopyCurrentName()
{
    if (const QListWidgetItem* current = controls.instruments->currentItem())
        clipboard.SetText(current->text());
}

// Two selected banks are refused in every view, as for a preview or a drag.
std::optional<QList<PickedEntry>> InstrumentMenu::SelectedInstruments()
{
    if (RefusedForSeveralBanks(window, messageBoxes, *controls.banks))
        return std::nullopt;
    QList<PickedEntry> picked;
    for (const int row : SelectedRowsOf(*controls.instruments)) {
        // A line that resolves to no instrument is skipped silently: three selected lines with one
        // such give two entries.
        if (const auto instrument = view.ResolveLine(row, catalogue))
            picked.append(PickedEntry{instrument->pcmIndex, instrument->entryIndex});
    }
    return picked;
}
