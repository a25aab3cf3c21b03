#pragma once

#include <QtCore/QFuture>
#include <QtCore/QList>
#include <QtCore/QObject>

#include <functional>

// A sequence of steps, each waiting for the probes it reads, applied on this object's thread in
// the order they were added: a step is applied once its own probes and every earlier step have
// answered, so the fields it sets change in the sequence's order while the probes run together.
// Deleting the object drops whatever has not been applied yet.
class OrderedSteps : public QObject
{
    Q_OBJECT

public:
    explicit OrderedSteps(QObject *parent = nullptr);

    // `waits`: the futures of the probes the step reads (one probe may serve several steps).
    void add(const QList<QFuture<void>> &waits, std::function<void()> apply);
    // Applies every step that can be applied now and watches the probes the others wait for.
    void start();

    bool isFinished() const { return m_next == m_steps.size(); }

Q_SIGNALS:
    void finished();

private:
    struct Step
    {
        QList<QFuture<void>> waits;
        std::function<void()> apply;
    };
    void advance();

    QList<Step> m_steps;
    qsizetype m_next = 0;
    bool m_advancing = false;
    bool m_announced = false;
};
