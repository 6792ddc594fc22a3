#pragma once

#include <QObject>

// Says that nobody waits any more for the work it was handed to: a request given a token is
// aborted when the token fires, or when the token itself goes away with its owner. A token fires
// once and stays fired.
class AbortToken : public QObject {
    Q_OBJECT

public:
    explicit AbortToken(QObject* parent = nullptr);
    // What it guards is aborted: its owner, who was waiting, is gone.
    ~AbortToken() override;

    void abort();
    bool isAborted() const { return m_aborted; }

Q_SIGNALS:
    void aborted();

private:
    bool m_aborted = false;
};
