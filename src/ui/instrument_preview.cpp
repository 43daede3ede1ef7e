#include "instrument_preview.h"

#include "preview/preview_cache.h"
#include "preview/preview_labels.h"
#include "ui/main_form.h"
#include "ui/waveform_view.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

namespace {

// The info panel's texts as laid out, shown when an instrument has no
// statistics to show.
const QString BareSize = QStringLiteral("Size : ");
const QString BareRate = QStringLiteral("Rate : ");
const QString BareDuration = QStringLiteral("Dutartion : ");

// Something else in the file's place (a folder of that name) is no cache file.
bool CacheFileReady(const QString& path)
{
    return QFileInfo(path).isFile();
}

bool IsPress(QEvent::Type type)
{
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
}

} // namespace

InstrumentPreview::InstrumentPreview(MainForm& form)
    : form(form)
{
    setObjectName(QStringLiteral("InstrumentPreview"));
    ConnectTriggers();
    connect(&form, &MainForm::PcmFolderScanned, this, &InstrumentPreview::ForgetBanks);
}

void InstrumentPreview::ConnectTriggers()
{
    QListWidget* list = form.Controls().listInstruments;
    list->installEventFilter(this);
    list->viewport()->installEventFilter(this);
    connect(list, &QListWidget::currentRowChanged, this, &InstrumentPreview::OnCurrentRowChanged);
    connect(list, &QListWidget::itemSelectionChanged, this, &InstrumentPreview::OnSelectionChanged);
    connect(list, &QListWidget::itemClicked, this, &InstrumentPreview::OnItemClicked);
    connect(form.Controls().buttonPlay, &QPushButton::clicked, this, &InstrumentPreview::PreviewInstrument);
}

bool InstrumentPreview::eventFilter(QObject* watched, QEvent* event)
{
    QListWidget* list = form.Controls().listInstruments;
    const bool key = watched == list && event->type() == QEvent::KeyPress;
    const bool press = watched == list->viewport() && IsPress(event->type());
    if (key || press) {
        // One key press or one click (press to release) previews at most once.
        inUserInput = true;
        inputIsKey = key;
        previewedInInput = false;
        // Whatever moves the list after this input has been handled is the
        // program's doing, not the user's.
        QTimer::singleShot(0, this, [this] { inUserInput = false; });
    }
    return QObject::eventFilter(watched, event);
}

// A press or an arrow key moves the current line first: that is the moment
// to preview, so a musician arrowing down the list hears each sample.
void InstrumentPreview::OnCurrentRowChanged(int row)
{
    if (inUserInput && row >= 0)
        PreviewOncePerInput();
}

// Space and Ctrl+Space change the selection without moving the current
// line; a mouse press that only changes the selection waits for its click.
void InstrumentPreview::OnSelectionChanged()
{
    if (inUserInput && inputIsKey)
        PreviewOncePerInput();
}

// A click on the line that was already current moved nothing on its press.
void InstrumentPreview::OnItemClicked()
{
    PreviewOncePerInput();
}

void InstrumentPreview::PreviewOncePerInput()
{
    if (previewedInInput)
        return;
    // Set first: the preview lets pending events run, and the rest of this
    // same click may be among them.
    previewedInInput = true;
    PreviewInstrument();
}

// The cache files and the statistics are named by positions in the old bank
// list, so none of them describes the new one.
void InstrumentPreview::ForgetBanks()
{
    info.pcmIndex = -1;
    reportedBanks.clear();
    ++scanGeneration;
}

void InstrumentPreview::PreviewInstrument()
{
    Preview(false);
}

void InstrumentPreview::PlayInstrument()
{
    Preview(true);
}

void InstrumentPreview::Preview(bool playAlways)
{
    const int line = form.Controls().listInstruments->currentRow();
    if (line < 0)
        return;
    EnsurePreviewFolder();
    if (TooManyBanksSelected()) {
        form.Services().messageBoxes.Show(&form, QStringLiteral("Select one PCM at a time"), MessageIcon::Error);
        return;
    }
    const std::optional<Target> target = Resolve(line);
    if (!target)
        return;
    const int generation = ++previewGeneration;
    // The sound of the instrument previewed before stops even when this one
    // does not play, so what sounds never disagrees with the info panel.
    form.Services().audio.StopSound();
    if (NeedsExtraction(*target)) {
        const int scans = scanGeneration;
        Extract(*target);
        form.repaint();
        QCoreApplication::processEvents();
        // A click handled while the events ran previewed on its own; the
        // newer preview wins, and a rescan leaves nothing of this one valid.
        if (generation != previewGeneration || scans != scanGeneration)
            return;
    }
    ShowInstrument(*target);
    if (!CacheFileReady(target->cacheFile)) {
        ShowNoStatistics();
        ShowWaveform(QString());
        return;
    }
    ShowStatistics(*target);
    ShowWaveform(target->cacheFile);
    if (playAlways || form.Controls().checkAutoPlay->isChecked())
        form.Services().audio.PlayWave(target->cacheFile);
}

// A folder that cannot be made shows up as a cache file that cannot be
// written, which the extraction reports.
void InstrumentPreview::EnsurePreviewFolder() const
{
    const QString& folder = form.State().previewFolder;
    if (!folder.isEmpty() && !MainForm::DirExists(folder))
        QDir().mkpath(folder);
}

// Tested in every view, also in those where the bank list is disabled.
bool InstrumentPreview::TooManyBanksSelected() const
{
    return form.Controls().listPcm->selectedItems().size() >= 2;
}

// The bank list's current line, unless it is not selected while exactly one
// other line is: the instrument list then shows that line's bank.
int InstrumentPreview::SelectedBank() const
{
    const QListWidget* banks = form.Controls().listPcm;
    const int current = banks->currentRow();
    if (current >= 0 && banks->item(current)->isSelected())
        return current;
    const QList<QListWidgetItem*> selected = banks->selectedItems();
    if (selected.size() == 1)
        return banks->row(selected.first());
    return current;
}

std::optional<InstrumentPreview::Target> InstrumentPreview::Resolve(int line) const
{
    const MainState& state = form.State();
    // Without a temporary folder there is nowhere to convert to.
    if (state.previewFolder.isEmpty())
        return std::nullopt;
    const std::optional<ResolvedLine> resolved = state.view.ResolveLine(line, state.catalogue, SelectedBank());
    if (!resolved || resolved->pcmIndex < 0 || resolved->pcmIndex >= state.pcmFiles.size())
        return std::nullopt;
    return Target{resolved->pcmIndex, resolved->entryIndex, resolved->catalogueIndex, state.view.CurrentKind(),
        PreviewCacheFile(state.previewFolder, resolved->pcmIndex, resolved->entryIndex)};
}

// A missing file is converted; so is a bank whose statistics are not the
// ones at hand: per bank, when the statistics describe another bank; in the
// catalogue views, when the record has none yet because its bank was
// converted while "Select All" was unchecked.
bool InstrumentPreview::NeedsExtraction(const Target& target) const
{
    if (!CacheFileReady(target.cacheFile))
        return true;
    if (target.kind == InstrumentView::Kind::PerBank)
        return !info.Describes(target.pcmIndex, target.entry);
    return form.State().catalogue.Record(target.catalogueIndex).rate == 0;
}

void InstrumentPreview::Extract(const Target& target)
{
    MainState& state = form.State();
    Catalogue* catalogue = form.Controls().checkSelectAll->isChecked() ? &state.catalogue : nullptr;
    ++extractions;
    const QString& bankFile = state.pcmFiles[target.pcmIndex];
    const auto extracted =
        ExtractPcmPreview(state.pcmFolder, bankFile, target.pcmIndex, state.previewFolder, info, catalogue);
    // An instrument before the damage previews as in a good bank; the damage
    // is told when an instrument it keeps from being previewed is clicked.
    if (!extracted && !info.Describes(target.pcmIndex, target.entry))
        ReportDamage(target.pcmIndex,
        QStringLiteral("Some instruments of %1 cannot be previewed:\n%2").arg(bankFile, extracted.error().text()));
}

void InstrumentPreview::ReportDamage(int pcmIndex, const QString& text)
{
    if (reportedBanks.contains(pcmIndex))
        return;
    reportedBanks.insert(pcmIndex);
    form.Services().messageBoxes.Show(&form, text, MessageIcon::Warning);
}

void InstrumentPreview::ShowInstrument(const Target& target)
{
    const MainControls& controls = form.Controls();
    controls.labelPcmFile->setText(form.State().pcmFiles[target.pcmIndex]);
    controls.labelSequence->setText(QString::number(target.entry));
}

// The picture changes with the labels and, like them, stays until the next
// preview; without a cache file it is the zero line alone.
void InstrumentPreview::ShowWaveform(const QString& cacheFile)
{
    WaveformView* picture = form.Controls().pictureWaveform;
    if (cacheFile.isEmpty())
        picture->Clear();
    else
        picture->ShowWave(cacheFile);
}

void InstrumentPreview::ShowNoStatistics()
{
    const MainControls& controls = form.Controls();
    controls.labelWaveSize->setText(BareSize);
    controls.labelWaveRate->setText(BareRate);
    controls.labelWaveDutartion->setText(BareDuration);
}

void InstrumentPreview::ShowStatistics(const Target& target)
{
    // An extraction that stopped early knows nothing of the later entries,
    // even where an earlier one left their files.
    if (target.kind == InstrumentView::Kind::PerBank && !info.Describes(target.pcmIndex, target.entry)) {
        ShowNoStatistics();
        return;
    }
    const WaveLabels labels = target.kind == InstrumentView::Kind::PerBank
        ? PerBankWaveLabels(info.entries[target.entry])
        : CatalogueWaveLabels(form.State().catalogue.Record(target.catalogueIndex));
    const MainControls& controls = form.Controls();
    controls.labelWaveSize->setText(labels.size);
    controls.labelWaveRate->setText(labels.rate);
    controls.labelWaveDutartion->setText(labels.duration);
}
