// The tilvax program's own command line: --help and --version print and exit, also where
// there is no display to open.
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace {

// Runs the built program as a child process and compares its exit code and standard output with
// what the long and short form of an option should give. RunProgram fills a ProgramRun, which both
// tests read.
struct ProgramRun {
  int Status;
  QString Out;
};

ProgramRun RunProgram(const QStringList& arguments) {
  QProcess program;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // With all three variables gone the child inherits neither a display nor a platform choice, even
  // when the tests run on a desktop that sets them.
  environment.remove(QStringLiteral("DISPLAY"));
  environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
  environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
  program.setProcessEnvironment(environment);
  program.start(QStringLiteral(TILVAX_APP), arguments);
  // -1 marks a run that did not finish within 60 seconds. Below it also marks a crash, where
  // exitCode() has no meaning.
  if (!program.waitForFinished(60000)) return {-1, QString()};
  return {program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1,
          QString::fromLocal8Bit(program.readAllStandardOutput())};
}

TEST(CommandLine, VersionPrintsTheNameAndVersion) {
  for (const char* option : {"--version", "-v"}) {
    const ProgramRun run = RunProgram({QString::fromUtf8(option)});
    EXPECT_EQ(run.Status, 0) << option;
    EXPECT_EQ(run.Out, QStringLiteral("tilvax " TILVAX_VERSION "\n")) << option;
  }
}

TEST(CommandLine, HelpListsTheOptionsAndTheImageArgument) {
  for (const char* option : {"--help", "-h"}) {
    const ProgramRun run = RunProgram({QString::fromUtf8(option)});
    EXPECT_EQ(run.Status, 0) << option;
    EXPECT_TRUE(run.Out.startsWith(QStringLiteral("Usage: "))) << run.Out.toStdString();
    for (const char* text : {"--help", "--version", "[image]", "A BMP, PNG, JPEG, TIFF, WebP, GIF or HEIF file to open."})
      EXPECT_TRUE(run.Out.contains(QString::fromUtf8(text))) << option << ": " << text;
  }
}

}  // namespace
