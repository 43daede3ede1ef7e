#include "instrument_preview.h"

#include "catalogue/catalogue.h"
#include "catalogue/instrument_view.h"
#include "shell/audio.h"
#include "shell/message_boxes.h"
#include "ui/bank_list_selection.h"
#include "ui/off_window_thread.h"
#include "ui/waveform_view.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include <utility>

namespace {

// The info panel's texts as laid out, shown when an instrument has no
// statistics to show.
const QString BareSize = QStringLiteral("Size : ");
const QString BareRate = QStringLiteral("Rate : ");
const QString BareDuration = QStringLiteral("Dutartion : ");

bool IsPress(QEvent::Type type)
{
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
}

} // namespace

InstrumentPreview::InstrumentPreview(QWidget& window, const PreviewControls& controls, Audio& audio,
                                     MessageBoxes& messageBoxes, PreviewSession& session,
                                     const InstrumentView& view, Catalogue& catalogue)
    : window(window), controls(controls), audio(audio), messageBoxes(messageBoxes), session(session), view(view),
      catalogue(catalogue)
{
    setObjectName(QStringLiteral("InstrumentPreview"));
    session.WaitForConversionsWith([this](QThread& worker) { WaitForConversion(worker); });
    ConnectTriggers();
}

void InstrumentPreview::ConnectTriggers()
{
    QListWidget* list = controls.instruments;
    list->installEventFilter(this);
    list->viewport()->installEventFilter(this);
    connect(list, &QListWidget::currentRowChanged, this, &InstrumentPreview::OnCurrentRowChanged);
    connect(list, &QListWidget::itemSelectionChanged, this, &InstrumentPreview::OnSelectionChanged);
    connect(list, &QListWidget::itemClicked, this, &InstrumentPreview::OnItemClicked);
    connect(controls.play, &QPushButton::clicked, this, &InstrumentPreview::PreviewInstrument);
}

bool InstrumentPreview::eventFilter(QObject* watched, QEvent* event)
{
    QListWidget* list = controls.instruments;
    const bool key = watched == list && event->type() == QEvent::KeyPress;
    bool press = watched == list->viewport() && IsPress(event->type());
    if (press) {
        // A right click opens the context menu: it moves the current line,
        // as in any list, but previews nothing until "Play" is chosen.
        rightClick = static_cast<const QMouseEvent&>(*event).button() == Qt::RightButton;
        press = !rightClick;
    }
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
    if (!rightClick)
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

// A preview asked for while a conversion runs waits for it: the newest
// request is kept and runs when the conversion ends, and the preview that
// was converting then shows nothing, as a newer preview has won.
void InstrumentPreview::Preview(bool playAlways)
{
    if (session.Converting()) {
        waiting = waiting.value_or(false) || playAlways;
        return;
    }
    for (std::optional<bool> next = playAlways; next; next = std::exchange(waiting, std::nullopt))
        PreviewCurrentLine(*next);
}

void InstrumentPreview::PreviewCurrentLine(bool playAlways)
{
    const int line = controls.instruments->currentRow();
    if (line < 0)
        return;
    if (RefusedForSeveralBanks(window, messageBoxes, *controls.banks))
        return;
    // The sound of the instrument previewed before stops even when this one
    // does not play, so what sounds never disagrees with the info panel.
    audio.StopSound();
    const int scans = scanGeneration;
    const std::optional<PreviewAnswer> answer =
        session.Preview(line, view, catalogue, controls.selectAll->isChecked());
    if (!answer)
        return;
    if (answer->converted)
        ++extractions;
    // A rescan while the bank converted leaves nothing of this preview valid.
    if (answer->superseded || scans != scanGeneration)
        return;
    if (answer->damage)
        ReportDamage(answer->target.pcmIndex, QStringLiteral("Some instruments of %1 cannot be previewed:\n%2")
                                                  .arg(answer->bank, answer->damage->text()));
    if (waiting)
        return;
    Show(*answer);
    if (!answer->cacheFile.isEmpty() && (playAlways || controls.autoPlay->isChecked()))
        audio.PlayWave(answer->cacheFile);
}

// The conversion runs on a thread of its own; the window repaints and
// handles what the user does meanwhile, and the events that came during it
// run before the preview goes on.
void InstrumentPreview::WaitForConversion(QThread& worker)
{
    WaitAnswering(worker);
    window.repaint();
    QCoreApplication::processEvents();
}

void InstrumentPreview::ReportDamage(int pcmIndex, const QString& text)
{
    if (reportedBanks.contains(pcmIndex))
        return;
    reportedBanks.insert(pcmIndex);
    messageBoxes.Show(&window, text, MessageIcon::Warning);
}

void InstrumentPreview::Show(const PreviewAnswer& answer)
{
    controls.pcmFile->setText(answer.bank);
    controls.sequence->setText(answer.sequence);
    ShowStatistics(answer.labels);
    ShowWaveform(answer.cacheFile);
}

// The picture changes with the labels and, like them, stays until the next
// preview; without a cache file it is the zero line alone.
void InstrumentPreview::ShowWaveform(const QString& cacheFile)
{
    if (cacheFile.isEmpty())
        controls.waveform->Clear();
    else
        controls.waveform->ShowWave(cacheFile);
}

void InstrumentPreview::ShowStatistics(const std::optional<WaveLabels>& labels)
{
    controls.waveSize->setText(labels ? labels->size : BareSize);
    controls.waveRate->setText(labels ? labels->rate : BareRate);
    controls.waveDutartion->setText(labels ? labels->duration : BareDuration);
}
