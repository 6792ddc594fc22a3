#pragma once

#include <QSet>
#include <QString>
#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <optional>

// The demo data the service answers from: accounts and the nested catalogue of subjects, courses,
// units, lessons and videos, read from one JSON file. Picture and video addresses in the file are
// paths ("/storage/...") that the service turns into full addresses of its own.
class ServiceCatalogue {
public:
    // Reads the file; throws std::runtime_error naming it when it cannot be read or parsed.
    static ServiceCatalogue load(const QString& filePath);

    // The folder that "/storage/..." paths are served from (next to the data file).
    QString storageFolder() const { return m_storageFolder; }

    // The user object of an account, if there is one of that name.
    std::optional<boost::json::object> user(const QString& username) const;

    // Records as the client receives them: the nested children removed, the parent's name added,
    // addresses made absolute with `origin`. Unknown identifiers give nothing.
    boost::json::array subjects() const;
    std::optional<boost::json::array> courses(const QString& subjectId,
                                              const QString& origin) const;
    std::optional<boost::json::array> units(const QString& courseId) const;
    std::optional<boost::json::array> lessons(const QString& unitId,
                                              const QSet<QString>& progressed) const;
    std::optional<boost::json::object> video(const QString& lessonId, const QString& origin) const;
    bool hasLesson(const QString& lessonId) const;

    // The decimal text of an identifier as it appears in request paths.
    static QString idText(const boost::json::value& id);

private:
    const boost::json::object* find(const char* level, const QString& id) const;

    boost::json::object m_root;
    QString m_storageFolder;
};
