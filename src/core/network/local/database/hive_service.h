#pragma once

#include <QFile>
#include <QString>
#include <map>
#include <memory>

// Opens the local database box at start-up and keeps it open for the life of the program.
// Nothing reads or writes the box afterwards.
class HiveService {
public:
    HiveService() = delete;

    static inline const QString kBoxName = QStringLiteral("appBoxDB");

    // Readies the box folder inside the user's documents folder and opens kBoxName there.
    // Throws std::runtime_error when the folder or the box file cannot be opened.
    static void init();

    // The folder that holds the boxes; empty before init().
    static QString folder() { return s_folder; }
    // Opens (or reuses) a box; names are compared without regard to case.
    static QFile& openBox(const QString& name);

    static void resetForTests();

private:
    static inline QString s_folder;
    static inline std::map<QString, std::unique_ptr<QFile>> s_boxes;
};
