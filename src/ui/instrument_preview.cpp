#include "instrument_preview.h"

#include "catalogue/catalogue.h"
#include "catalogue/instrument_view.h"
#include "preview/bank_choice.h"
#include "shell/audio.h"
#include "shell/message_boxes.h"
#include "ui/bank_list_selection.h"
#include "ui/off_window_thread.h"
#include "ui/waveform_view.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <utility>

InstrumentPreview::InstrumentPreview(QWidget& window, const PreviewControls& controls, Audio& audio,
                                     MessageBoxes& messageBoxes, PreviewSession& session, const InstrumentView& view,
                                     Catalogue& catalogue)
    : window(window), controls(controls), audio(audio), messageBoxes(messageBoxes), session(session), view(view),
      catalogue(catalogue)
{
    setObjectName(QStringLiteral("InstrumentPreview"));
    session.WaitForConversionsWith([this](QThread& worker) { WaitForConversion(worker); });
    connect(controls.play, &QPushButton::clicked, this, &InstrumentPreview::PreviewInstrument);
}

// The cache files and the statistics are named by positions in the old bank
// list, so none of them describes the new one.
void InstrumentPreview::ForgetBanks()
{
    ++scanGeneration;
    waiting.reset();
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
    const bool outer = std::exchange(previewing, true);
    for (std::optional<bool> next = playAlways; next; next = std::exchange(waiting, std::nullopt))
        PreviewCurrentLine(*next);
    previewing = outer;
}

// A preview asked for while a drag's files were made waited for them; no
// preview of its own is there to take it up afterwards.
void InstrumentPreview::PreviewWaiting()
{
    if (waiting && !previewing && !session.Converting())
        Preview(*std::exchange(waiting, std::nullopt));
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
    const std::optional<PreviewAnswer> answer = session.Preview(line, view, catalogue, controls.selectAll->isChecked());
    if (!answer) {
        // Without any cache nothing is previewed; the first click says why.
        if (const std::optional<QString> notice = session.TakeNotice())
            messageBoxes.Show(&window, *notice, MessageIcon::Information);
        return;
    }
    if (answer->converted)
        ++extractions;
    // A rescan while the bank converted leaves nothing of this preview valid.
    if (answer->superseded || scans != scanGeneration)
        return;
    if (answer->notice)
        messageBoxes.Show(&window, *answer->notice, MessageIcon::Information);
    if (answer->damage)
        messageBoxes.Show(
            &window,
            QStringLiteral("Some instruments of %1 cannot be previewed:\n%2").arg(answer->bank, answer->damage->text()),
            MessageIcon::Warning);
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
    if (!previewing)
        QTimer::singleShot(0, this, &InstrumentPreview::PreviewWaiting);
}

void InstrumentPreview::Show(const PreviewAnswer& answer)
{
    controls.pcmFile->setText(answer.bank);
    controls.sequence->setText(answer.sequence);
    ShowStatistics(answer.labels);
    // Without its statistics the panel tells nothing of the sample, its pitch neither.
    if (answer.labels)
        ShowPitch(answer.target);
    else
        controls.wavePitch->setText(BarePitchLabel);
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

// Only the previewed sample is analysed, after its bank's conversion, so
// the first preview of a bank takes no longer for it.
void InstrumentPreview::ShowPitch(const PreviewTarget& target)
{
    const auto pitch = session.PitchOf(target);
    controls.wavePitch->setText(pitch ? PitchLabel(*pitch) : BarePitchLabel);
}

QString InstrumentPreview::LinePitch(int line)
{
    // What a preview would refuse is not told either.
    if (OneBankRefusal(SelectedRowsOf(*controls.banks)))
        return QString();
    const std::optional<PreviewTarget> target = session.Target(line, view, catalogue);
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
