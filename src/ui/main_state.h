#pragma once

#include "catalogue/catalogue.h"
#include "catalogue/instrument_view.h"
#include "encode/sample_format.h"

#include <QString>
#include <QStringList>

// What the main window keeps for the whole run; its parts are handed, each
// to the feature that uses it, by reference.
struct MainState {
    QString programFolder;  // the folder that holds the program
    QString pcmFolder;      // the folder whose banks are listed
    QStringList pcmFiles;   // the PCM file list: line k of ListPCM is bank k
    Catalogue catalogue;
    QString lastBankSize;  // decimal size of the bank whose header was read last
    InstrumentView view;   // which lines the instrument list holds and what each one is
    // What the exports and the drag-out write, as the "Format" menu chose;
    // never stored, so every start writes WAV.
    SampleFormat format = SampleFormat::Wav;
};
