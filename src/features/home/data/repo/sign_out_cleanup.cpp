/*
 * Removes the signed-in student's local data on sign-out: closes running downloads, drops the
 * waiting progress reports, then deletes their data folder.
 */
#include "features/home/data/repo/sign_out_cleanup.h"

#include "core/helper/log_categories.h"
#include "core/network/local/cache/user_data_folder.h"
#include "features/home/data/repo/lesson_downloads.h"
#include "features/home/data/repo/progress_outbox.h"

#include <QDir>

bool SignOutCleanup::removeLocalData() {
    const QString folder = UserDataFolder::current();
    // Nobody signed in leaves nothing to remove, which counts as success.
    if (folder.isEmpty()) {
        return true;
    }
    // Downloads under way let go of their files before the folder goes.
    LessonDownloads::closeCurrent();
    bool removed = ProgressOutbox::forget();
    QDir dir(folder);
    if (dir.exists()) {
        // The folder is removed first in the expression, so it goes even when forgetting the
        // reports failed.
        removed = dir.removeRecursively() && removed;
    }
    if (!removed) {
        qCWarning(lcSettings) << "Some of the signed-out student's local data could not be removed";
    }
    return removed;
}
