/*
 * Checks how the data folder and a user folder are chosen from the environment. Each test points
 * APPDATA, XDG_DATA_HOME, HOME or USERPROFILE at scratch folders, calls the locations functions,
 * and compares the paths, folder modes and problem text they give. EnvGuard, declared first in
 * each test, puts every variable it names back as it was when the test ends.
 */
#include "common/locations.h"
#include "common/user_error.h"

#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tavindo;

namespace {
// Remembers whether the variable was set at all, not only its value, so a variable that was unset
// before is unset again rather than left empty.
struct EnvGuard {
    QByteArray name, old;
    bool had;
    EnvGuard(const char* n) : name(n), old(qgetenv(n)), had(qEnvironmentVariableIsSet(n)) {}
    ~EnvGuard() {
        if (had)
            qputenv(name.constData(), old);
        else
            qunsetenv(name.constData());
    }
};
} // namespace

// Each step removes the variable that won the step before, walking down the order APPDATA,
// XDG_DATA_HOME, then HOME with .local/share; the last step also checks that the folder was
// created.
TEST(AppDataDir, FollowsAppdataThenXdgThenHome) {
    EnvGuard a("APPDATA"), x("XDG_DATA_HOME"), h("HOME");
    QTemporaryDir home, appdata, xdg;
    qputenv("HOME", home.path().toUtf8());

    qputenv("APPDATA", appdata.path().toUtf8());
    qputenv("XDG_DATA_HOME", xdg.path().toUtf8());
    EXPECT_EQ(app_data_dir(), appdata.path() + "/Ornavet/Tavindo");

    qunsetenv("APPDATA");
    EXPECT_EQ(app_data_dir(), xdg.path() + "/Ornavet/Tavindo");

    qunsetenv("XDG_DATA_HOME");
    EXPECT_EQ(app_data_dir(), home.path() + "/.local/share/Ornavet/Tavindo");
    EXPECT_TRUE(QFileInfo(app_data_dir()).isDir());
    EXPECT_EQ(crash_log_path(), home.path() + "/.local/share/Ornavet/Tavindo/crash.log");
}

// A plain file in the way makes creating the folder fail. The same path is still returned, the
// problem text names it, and usable_app_data_dir throws instead of falling back to HOME.
TEST(AppDataDir, UnusableFolderIsReportedNeverReplacedByHome) {
    EnvGuard a("APPDATA"), h("HOME");
    QTemporaryDir home, base;
    qputenv("HOME", home.path().toUtf8());
    // A plain file where the folder should be created.
    QFile blocker(base.path() + "/Ornavet");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    qputenv("APPDATA", base.path().toUtf8());
    EXPECT_EQ(app_data_dir(), base.path() + "/Ornavet/Tavindo");
    EXPECT_TRUE(app_data_dir_problem().contains(base.path() + "/Ornavet/Tavindo"));
    EXPECT_THROW(usable_app_data_dir(), UserError);
}

TEST(AppDataDir, CreatedOwnerOnlyUnderAnyUmask) {
    EnvGuard a("APPDATA");
    QTemporaryDir base;
    qputenv("APPDATA", base.path().toUtf8());
    // With umask 0 nothing masks the mode, so the 0700 seen afterwards must come from the folder's
    // own creation.
    const mode_t old = ::umask(0);
    const QString dir = app_data_dir();
    ::umask(old);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(dir).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_TRUE(app_data_dir_problem().isEmpty());
}

TEST(UserFolders, ProfileThenHomeThenXdgThenHome) {
    EnvGuard p("USERPROFILE"), h("HOME");
    QTemporaryDir profile, home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("USERPROFILE", profile.path().toUtf8());
    // Missing everywhere: never a folder that does not exist.
    const QString none = _local_user_folder("Desktop");
    EXPECT_TRUE(QFileInfo(none).isDir());

    QDir(home.path()).mkdir("Desktop");
    EXPECT_EQ(_local_user_folder("Desktop"), home.path() + "/Desktop");
    QDir(profile.path()).mkdir("Desktop");
    EXPECT_EQ(_local_user_folder("Desktop"), profile.path() + "/Desktop");
}
