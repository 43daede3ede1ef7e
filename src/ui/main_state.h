#pragma once

#include "catalogue/catalogue.h"
#include "catalogue/instrument_view.h"

#include <QString>
#include <QStringList>

// What the main window keeps for the whole run and shares with the
// commands that work on it.
struct MainState {
    QString programFolder;  // the folder that holds the program
    QString pcmFolder;      // the folder whose banks are listed
    // Where previews are converted to: the user's temporary folder + "pa1x/";
    // empty when the system offers no temporary folder, so nothing is
    // emptied or written then.
    QString previewFolder;
    QStringList pcmFiles;   // the PCM file list: line k of ListPCM is bank k
    Catalogue catalogue;
    QString lastBankSize;   // decimal size of the bank whose header was read last
    InstrumentView view;    // which lines the instrument list holds and what each one is
};
