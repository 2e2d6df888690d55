#include "shell/ProgramStart.h"

#include "shell/ProgramFiles.h"
#include "storage/ProcessSetup.h"

#include "shell/BuildSettings.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

namespace quillmoor::shell {

void prepareEditorProcess(EditorProgram program)
{
    storage::prepareProcess();
    QCoreApplication::setApplicationName(programName(program));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(build::version));
}

namespace {

// What the program does, for --help and the manual page made from it.
QString programDescription()
{
    if (QCoreApplication::applicationName() == programName(EditorProgram::Item)) {
        return QStringLiteral(
            "Shows and changes the party's inventory in a Quillmoor save state: 512 slots of an item and a "
            "quantity, written back in place.");
    }
    return QStringLiteral(
        "Shows and changes the party's eight characters, its money and its encounter counter in a Quillmoor "
        "save state, written back in place.");
}

void describeOptions(QCommandLineParser& parser)
{
    parser.setApplicationDescription(programDescription());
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
    if (parser.isSet(QStringLiteral("help"))) {
        // Without an application the parser cannot name the program and
        // writes a placeholder; the name it was started by is the one to show.
        QString text = parser.helpText();
        const QString name =
            arguments.isEmpty() ? QCoreApplication::applicationName() : QFileInfo(arguments.constFirst()).fileName();
        text.replace(QStringLiteral("<executable_name>"), name);
        std::fputs(qPrintable(text), stdout);
        std::exit(EXIT_SUCCESS);
    }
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
