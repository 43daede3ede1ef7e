/*
 * Runs the batch command on the process's standard streams and returns its status as exit code.
 */
#include "batch/batch_command.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return int(RunBatchCommand(QCoreApplication::arguments(), out, err));
}
