// The core's hot paths on generated banks: the export, the preview
// extraction, the folder scan and the catalogue search. They report wall
// time (medians over repetitions) and never judge it.

#include "bench_files.h"

#include "catalogue/folder_scan.h"
#include "catalogue/instrument_view.h"
#include "export/export_run.h"
#include "preview/preview_cache.h"
#include "preview/preview_info.h"

#include <QDir>

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

// Whether the input exists; a bank that could not be generated skips the
// benchmark with the reason instead of timing nothing.
template <typename Input>
bool Ready(benchmark::State& state, const Input& input)
{
    if (!input)
        state.SkipWithError(qPrintable(input.error().text()));
    return input.has_value();
}

// Every pass writes into an empty folder, as an export into a fresh "wav"
// folder does; the removal of the last pass's files is not timed.
void EmptyOutput(benchmark::State& state, const QString& output)
{
    state.PauseTiming();
    QDir(output).removeRecursively();
    QDir().mkpath(output);
    state.ResumeTiming();
}

void Export(benchmark::State& state, const std::expected<BankOnDisk, Error>& bank, const QString& name)
{
    if (!Ready(state, bank))
        return;
    const QString output = OutputFolderFor(name);
    for (auto _ : state) {
        EmptyOutput(state, output);
        const ExportRunResult run =
            RunExport({ExportBank{.folder = bank->folder, .bankText = bank->file}}, output, NameChoices{true, true});
        // The run's one flush may fail with every bank whole.
        if (!run.unflushed.isEmpty()) {
            state.SkipWithError(qPrintable(run.unflushed.first().text()));
            break;
        }
        if (!run.AllDone()) {
            const ExtractionResult& result = run.banks.first().result;
            state.SkipWithError(qPrintable(result.failure ? result.failure->text() : result.skipped.first().text()));
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * bank->dataBytes);
    QDir(output).removeRecursively();
}

void ExportLargeBank(benchmark::State& state)
{
    Export(state, LargeBank(), QStringLiteral("large"));
}

void ExportSmallSamples(benchmark::State& state)
{
    Export(state, SmallSamplesBank(), QStringLiteral("small"));
}

// The export of the preview's bank, the yardstick of the preview extraction.
void ExportPreviewBank(benchmark::State& state)
{
    Export(state, PreviewBank(), QStringLiteral("preview-export"));
}

void Preview(benchmark::State& state, const std::expected<BankOnDisk, Error>& bank, const QString& name)
{
    if (!Ready(state, bank))
        return;
    const QString output = OutputFolderFor(name);
    PreviewInfo info;
    for (auto _ : state) {
        EmptyOutput(state, output);
        if (auto extracted = ExtractPcmPreview(bank->folder, bank->file, 0, output, info, nullptr); !extracted) {
            state.SkipWithError(qPrintable(extracted.error().text()));
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * bank->dataBytes);
    QDir(output).removeRecursively();
}

void PreviewExtraction(benchmark::State& state)
{
    Preview(state, PreviewBank(), QStringLiteral("preview"));
}

// The first click in a drum kit: 1365 short samples into an empty cache.
void PreviewDrumKit(benchmark::State& state)
{
    Preview(state, SmallSamplesBank(), QStringLiteral("drum-kit"));
}

void ScanFolderOf300Banks(benchmark::State& state)
{
    const auto& folder = ScanFolder();
    if (!Ready(state, folder))
        return;
    // One untimed scan first: the goal is for a warm file cache.
    if (ScanPcmFolder(folder->folder).catalogue.Count() != 8000) {
        state.SkipWithError("the generated folder does not hold 8000 instruments");
        return;
    }
    for (auto _ : state) {
        FolderScan scan = ScanPcmFolder(folder->folder);
        benchmark::DoNotOptimize(scan);
    }
    state.SetItemsProcessed(state.iterations() * 8000);
}

void SearchCatalogue(benchmark::State& state, const char* text)
{
    const auto& folder = ScanFolder();
    if (!Ready(state, folder))
        return;
    const Catalogue catalogue = ScanPcmFolder(folder->folder).catalogue;
    const QString searchText = QString::fromUtf8(text);
    InstrumentView view;
    qsizetype lines = 0;
    for (auto _ : state) {
        ViewUpdate update = view.ApplySearch(searchText, catalogue);
        lines = update.lines.size();
        benchmark::DoNotOptimize(update);
    }
    state.counters["lines"] = double(lines);
    state.SetItemsProcessed(state.iterations() * catalogue.Count());
}

}  // namespace

// The file benchmarks run a few long passes; the median of the repetitions
// is the figure, as one slow pass from the system should not move it.
BENCHMARK(ExportLargeBank)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2)->Repetitions(7);
BENCHMARK(ExportSmallSamples)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(7);
BENCHMARK(ExportPreviewBank)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5)->Repetitions(7);
BENCHMARK(PreviewExtraction)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5)->Repetitions(7);
BENCHMARK(PreviewDrumKit)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5)->Repetitions(7);
BENCHMARK(ScanFolderOf300Banks)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(7);
// A common word, a rarer pair, a text with no hit, one letter found almost
// everywhere, and a blank text that lists the whole catalogue.
BENCHMARK_CAPTURE(SearchCatalogue, word, "Piano")->Unit(benchmark::kMicrosecond)->Repetitions(7);
BENCHMARK_CAPTURE(SearchCatalogue, inner_space, "ano 1")->Unit(benchmark::kMicrosecond)->Repetitions(7);
BENCHMARK_CAPTURE(SearchCatalogue, no_hit, "Zither")->Unit(benchmark::kMicrosecond)->Repetitions(7);
BENCHMARK_CAPTURE(SearchCatalogue, one_letter, "e")->Unit(benchmark::kMicrosecond)->Repetitions(7);
BENCHMARK_CAPTURE(SearchCatalogue, blank, " ")->Unit(benchmark::kMicrosecond)->Repetitions(7);

BENCHMARK_MAIN();
