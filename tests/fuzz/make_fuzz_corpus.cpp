// Writes the seed corpora into the folder given, one subfolder per fuzz
// target and one file per seed; the files in tests/fuzz/corpus come from here.
#include "fuzz_seeds.h"

#include <QDir>
#include <QFile>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-fuzz-corpus FOLDER\n");
        return 2;
    }
    const QDir top(QString::fromLocal8Bit(argv[1]));
    for (const SeedCorpus& corpus : SeedCorpora()) {
        const QDir folder(top.filePath(corpus.target));
        if (!folder.mkpath(QStringLiteral("."))) {
            std::fprintf(stderr, "cannot make %s\n", qPrintable(folder.path()));
            return 1;
        }
        for (const FuzzSeed& seed : corpus.seeds) {
            QFile file(folder.filePath(seed.name));
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(seed.bytes) != seed.bytes.size()) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
                return 1;
            }
        }
    }
    return 0;
}
