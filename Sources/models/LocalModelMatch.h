#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

// The kind of work a local model is ranked for. Raw values are the labels the model screens show.
enum class LocalModelWorkload { Automatic, General, Coding, Reasoning, LongContext, Fast };

QString rawValue(LocalModelWorkload workload);
// Exactly the raw values, case-sensitive; none for anything else.
std::optional<LocalModelWorkload> localModelWorkloadFromRawValue(const QString &raw);
// Every workload, in display order.
QList<LocalModelWorkload> allLocalModelWorkloads();

// How well a model fits the machine, best first.
enum class LocalModelFit { Great, Good, Tight, TooLarge, Unsupported };

QString rawValue(LocalModelFit fit);
std::optional<LocalModelFit> localModelFitFromRawValue(const QString &raw);
// Sorting rank: 0 for the best fit.
int rank(LocalModelFit fit);

// One candidate model as the ranking sees it. Sizes in GB, context in thousands of tokens, scores
// from 0 to 5.
struct LocalModelScoringInput
{
    QString name;
    double fileSizeGB = 0;
    int maxContextK = 0;
    double quality = 0;
    double coding = 0;
    double reasoning = 0;
    double speed = 0;
    double toolUse = 0;
    bool multimodal = false;

    friend bool operator==(const LocalModelScoringInput &, const LocalModelScoringInput &) = default;
};

// The ranking of one candidate for one machine and workload.
struct LocalModelMatch
{
    LocalModelScoringInput model;
    int score = 0; // 0 to 100
    LocalModelFit fit = LocalModelFit::Unsupported;
    double estimatedWorkingMemoryGB = 0;
    double estimatedHeadroomGB = 0; // negative when the model does not fit the budget
    int targetContextK = 0;
    QString rationale;

    friend bool operator==(const LocalModelMatch &, const LocalModelMatch &) = default;
};
