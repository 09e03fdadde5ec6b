// Checks that need a desktop of two named screens. The offscreen platform takes its screens
// only when the application starts, so these checks run in a second run of this test program
// on such a desktop: a parent test starts it with a filter and reports its output. The
// second run's tests exist only there, so the ordinary run neither lists nor skips them.
//
// The desktop: "DISPLAY1" at (0, 0), 1920 x 1080, ratio 1.0 (compact), and "DISPLAY2" on its
// right at (1920, 0), 2560 x 1440, ratio 1.5 (comfortable).
#pragma once

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

namespace two_screens {

inline constexpr const char* ENV_ = "ORX_TEST_TWO_SCREENS";

inline bool active() { return qEnvironmentVariableIsSet(ENV_); }

// Registers `body` as test `suite.name`, in the second run only.
inline bool child_test(const char* suite, const char* name, std::function<void()> body, const char* file,
                       int line) {
  if (!active()) return false;
  struct Body : ::testing::Test {
    std::function<void()> run;
    explicit Body(std::function<void()> f) : run(std::move(f)) {}
    void TestBody() override { run(); }
  };
  ::testing::RegisterTest(suite, name, nullptr, nullptr, file, line,
                          [body]() -> ::testing::Test* { return new Body(body); });
  return true;
}

struct Run {
  int code = -1;
  std::string output;
};

// Runs this program again on the two-screen desktop with `filter`.
inline Run run(const std::string& filter) {
  QTemporaryDir dir;
  const QString config = dir.filePath(QStringLiteral("screens.json"));
  QFile file(config);
  if (!file.open(QIODevice::WriteOnly)) return {-1, "cannot write the screen configuration"};
  file.write(R"({"screens": [
    {"name": "DISPLAY1", "x": 0, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1.0},
    {"name": "DISPLAY2", "x": 1920, "y": 0, "width": 2560, "height": 1440, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1.5}
  ]})");
  file.close();
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
  env.insert(QString::fromLatin1(ENV_), QStringLiteral("1"));
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QCoreApplication::applicationFilePath(), {QString::fromStdString("--gtest_filter=" + filter)});
  if (!child.waitForFinished(120000)) {
    child.kill();
    child.waitForFinished();
    return {-1, "the second run did not finish"};
  }
  Run r;
  r.code = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
  r.output = child.readAll().toStdString();
  return r;
}

// The parent test's check: the second run ran tests and all of them passed.
inline void expect_passes(const std::string& filter) {
  const Run r = run(filter);
  EXPECT_EQ(r.code, 0) << r.output;
  EXPECT_NE(r.output.find("[  PASSED  ]"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("[  PASSED  ] 0 tests"), std::string::npos) << r.output;
}

}  // namespace two_screens
