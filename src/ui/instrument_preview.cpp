#include "instrument_preview.h"

#include "catalogue/catalogue.h"
#include "catalogue/instrument_view.h"
#include "shell/audio.h"
#include "shell/message_boxes.h"
#include "ui/bank_list_selection.h"
#include "ui/waveform_view.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

namespace {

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
    const int line = controls.instruments->currentRow();
    if (line < 0)
        return;
    const BankChoice bank = ChooseBank(SelectionOf(*controls.banks));
    if (bank.severalSelected) {
        messageBoxes.Show(&window, QStringLiteral("Select one PCM at a time"), MessageIcon::Error);
        return;
    }
    const std::optional<PreviewTarget> target = session.Target(line, view, catalogue, bank.bank);
    if (!target)
        return;
    const int generation = ++previewGeneration;
    // The sound of the instrument previewed before stops even when this one
    // does not play, so what sounds never disagrees with the info panel.
    audio.StopSound();
    if (session.NeedsConversion(*target, catalogue)) {
        const int scans = scanGeneration;
        Convert(*target);
        window.repaint();
        QCoreApplication::processEvents();
        // A click handled while the events ran previewed on its own; the
        // newer preview wins, and a rescan leaves nothing of this one valid.
        if (generation != previewGeneration || scans != scanGeneration)
            return;
    }
    ShowInstrument(*target);
    const std::optional<WaveLabels> statistics = session.Statistics(*target, catalogue);
    ShowStatistics(statistics);
    // Without its statistics the panel tells nothing of the sample, its pitch neither.
    if (statistics)
        ShowPitch(*target);
    else
        controls.wavePitch->setText(BarePitchLabel);
    if (!session.Ready(*target)) {
        ShowWaveform(QString());
        return;
    }
    const QString cacheFile = session.CacheFile(*target);
    ShowWaveform(cacheFile);
    if (playAlways || controls.autoPlay->isChecked())
        audio.PlayWave(cacheFile);
}

void InstrumentPreview::Convert(const PreviewTarget& target)
{
    ++extractions;
    const auto converted = session.Convert(target.pcmIndex, controls.selectAll->isChecked() ? &catalogue : nullptr);
    if (const std::optional<QString> notice = session.TakeNotice())
        messageBoxes.Show(&window, *notice, MessageIcon::Information);
    // An instrument before the damage previews as in a good bank; the damage
    // is told whenever an instrument it keeps from being previewed is
    // clicked, so no click ends in empty labels without a word.
    if (!converted && !session.Info().Describes(target.pcmIndex, target.entry))
        messageBoxes.Show(&window, QStringLiteral("Some instruments of %1 cannot be previewed:\n%2")
                                       .arg(session.BankText(target.pcmIndex), converted.error().text()),
                          MessageIcon::Warning);
}

void InstrumentPreview::ShowInstrument(const PreviewTarget& target)
{
    controls.pcmFile->setText(session.BankText(target.pcmIndex));
    controls.sequence->setText(QString::number(target.entry));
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

// Only the previewed sample is analysed, after its bank's conversion, so
// the first preview of a bank takes no longer for it.
void InstrumentPreview::ShowPitch(const PreviewTarget& target)
{
    const auto pitch = session.PitchOf(target);
    controls.wavePitch->setText(pitch ? PitchLabel(*pitch) : BarePitchLabel);
}

QString InstrumentPreview::LinePitch(int line)
{
    const BankChoice bank = ChooseBank(SelectionOf(*controls.banks));
    if (bank.severalSelected)
        return QString();
    const std::optional<PreviewTarget> target = session.Target(line, view, catalogue, bank.bank);
    if (!target || !session.Ready(*target))
        return QString();
    const auto pitch = session.PitchOf(*target);
    return pitch ? PitchLabel(*pitch) : QString();
}

void InstrumentPreview::ShowStatistics(const std::optional<WaveLabels>& labels)
{
    const WaveLabels shown = labels ? *labels : BareWaveLabels();
    controls.waveSize->setText(shown.size);
    controls.waveRate->setText(shown.rate);
    controls.waveDutartion->setText(shown.duration);
}
