#ifndef HARDEL_TESTS_HARDELPROCESS_H
#define HARDEL_TESTS_HARDELPROCESS_H

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QString>
#include <QtCore/QStringList>

// One run of the hardel tool: its exit code and what it wrote.
struct HardelRun {
    bool finished = false;
    int exitCode = -1;
    QString out;
    QString err;

    QStringList outLines() const
    {
        QStringList lines = out.split(QLatin1Char('\n'));
        if (!lines.isEmpty() && lines.last().isEmpty()) {
            lines.removeLast();
        }
        return lines;
    }
};

// Runs the tool with @p arguments, feeding @p input to its standard input. The environment names
// no machine, so each test chooses its own with --machine.
inline HardelRun runHardel(const QStringList &arguments, const QByteArray &input = QByteArray(),
                           const QString &workingDirectory = QString())
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("HARDEL_FAKEHW"));
    environment.remove(QStringLiteral("QT_MESSAGE_PATTERN"));
    environment.remove(QStringLiteral("QT_LOGGING_RULES"));
    process.setProcessEnvironment(environment);
    if (!workingDirectory.isEmpty()) {
        process.setWorkingDirectory(workingDirectory);
    }
    process.start(QStringLiteral(HARDEL_TOOL), arguments);
    HardelRun run;
    if (!process.waitForStarted()) {
        return run;
    }
    process.write(input);
    process.closeWriteChannel();
    // No deadline of our own: a hang is left to the test runner's timeout.
    run.finished = process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit;
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

inline QString testMachine()
{
    return QStringLiteral(HARDEL_TEST_DATA "/hardeltool.xml");
}

inline QString udi(const char *name)
{
    return QStringLiteral("/org/brunto/hardel/fakehw/") + QLatin1String(name);
}

inline bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

#endif
