#include "shell/ProgramStart.h"

#include "savestate/ProcessSetup.h"
#include "shell/ProgramFiles.h"

#include "shell/BuildSettings.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

namespace quillmoor::shell {

void prepareEditorProcess(EditorProgram program)
{
    savestate::prepareProcess();
    QCoreApplication::setApplicationName(programName(program));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(build::version));
}

namespace {

void describeOptions(QCommandLineParser& parser)
{
    parser.setApplicationDescription(QStringLiteral("Shows and changes a save state."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("The save state to open."),
                                 QStringLiteral("[file]"));
}

}  // namespace

void answerInformationOptions(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    describeOptions(parser);
    // The toolkit's own options are not known yet: only --help and --version
    // count here, and the rest waits for editorStartFile.
    parser.parse(arguments);
    if (parser.isSet(QStringLiteral("version"))) parser.showVersion();
    if (parser.isSet(QStringLiteral("help"))) parser.showHelp();
}

QString editorStartFile(const QStringList& arguments)
{
    QCommandLineParser parser;
    describeOptions(parser);
    // Ends the process for an unknown option.
    parser.process(arguments);
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) {
        std::fputs(
            qPrintable(QCoreApplication::applicationName() + QStringLiteral(": give at most one file to open.\n")),
            stderr);
        std::exit(EXIT_FAILURE);
    }
    return files.isEmpty() ? QString() : files.constFirst();
}

}  // namespace quillmoor::shell
