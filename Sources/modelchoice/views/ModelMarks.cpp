/*
 * Turns model families, badges, fit grades and names into the texts and palette colour names the
 * views draw. The static functions hold the rules and depend on their arguments alone, so C++ code
 * can call them without an object. The QML-callable members only wrap them, which keeps both sides
 * on the same answers.
 */
#include "modelchoice/views/ModelMarks.h"

#include <QtQml/QQmlEngine>

ModelMarks::ModelMarks(QObject *parent)
    : QObject(parent)
{
}

ModelMarks *ModelMarks::create(QQmlEngine *, QJSEngine *)
{
    // The object gets no parent: the QML engine that calls this factory takes ownership of the
    // singleton it returns.
    return new ModelMarks;
}

ModelMarks::ModelFamilyMarkStyle ModelMarks::familyMarkStyle(const QString &family)
{
    // Built once, on the first call. The keys must be lower case, since the lookup lower-cases
    // only its argument.
    static const QList<std::pair<QString, ModelFamilyMarkStyle>> table = {
        {QStringLiteral("google"), {QStringLiteral("G"), QStringLiteral("Gemma"), QStringLiteral("blue"), 0.14, std::nullopt}},
        {QStringLiteral("qwen"), {QStringLiteral("Qwen"), QStringLiteral("AI"), QStringLiteral("purple"), 0.16, std::nullopt}},
        {QStringLiteral("nvidia"), {QStringLiteral("NV"), QStringLiteral("NVIDIA"), QStringLiteral("green"), 0.15, QStringLiteral("eye.fill")}},
        {QStringLiteral("zai"), {QStringLiteral("Z.ai"), QStringLiteral("GLM"), QStringLiteral("gray"), 0.14, std::nullopt}},
        {QStringLiteral("deepseek"), {QStringLiteral("DS"), QStringLiteral("DeepSeek"), QStringLiteral("teal"), 0.14, QStringLiteral("sparkles")}},
        {QStringLiteral("meta"), {QStringLiteral("Meta"), QStringLiteral("Llama"), QStringLiteral("indigo"), 0.14, QStringLiteral("infinity")}},
    };
    // "Qwen" becomes "qwen" and matches; "qwen3" equals no key and ends at the generic mark below.
    const QString key = family.toLower();
    for (const auto &[name, style] : table) {
        if (name == key)
            return style;
    }
    return {QStringLiteral("AI"), QStringLiteral("Model"), QStringLiteral("accent"), 0.14, std::nullopt};
}

QString ModelMarks::installModelBadgeColor(const QString &badge)
{
    const QString text = badge.toLower();
    // Substrings are tested, and the first hit wins: "New, slow" is orange although it also
    // contains "new".
    if (text.contains(QLatin1String("slow")))
        return QStringLiteral("orange");
    if (text.contains(QLatin1String("new")) || text.contains(QLatin1String("performance")))
        return QStringLiteral("purple");
    return QStringLiteral("accent");
}

QString ModelMarks::localModelFitColor(LocalModelFit fit)
{
    switch (fit) {
    case LocalModelFit::Great: return QStringLiteral("green");
    case LocalModelFit::Good: return QStringLiteral("blue");
    case LocalModelFit::Tight: return QStringLiteral("orange");
    case LocalModelFit::TooLarge:
    case LocalModelFit::Unsupported: return QStringLiteral("red");
    }
    // Each case above returns, so only a value the switch doesn't list gets here.
    return QStringLiteral("red");
}

QString ModelMarks::installModelDisplayName(const QString &name)
{
    // The copy is needed because replace() edits in place. The match is case-sensitive and
    // includes the leading space: "X Q4_K_M" becomes "X GGUF", while "X-Q4_K_M" stays as it is.
    return QString(name).replace(QLatin1String(" Q4_K_M"), QLatin1String(" GGUF"));
}

QVariantMap ModelMarks::familyMark(const QString &family) const
{
    const ModelFamilyMarkStyle style = familyMarkStyle(family);
    // The keys are what QML reads by name, so renaming one breaks its readers without a compile
    // error.
    return {{QStringLiteral("title"), style.title},
            {QStringLiteral("subtitle"), style.subtitle},
            {QStringLiteral("foreground"), style.foreground},
            {QStringLiteral("backgroundOpacity"), style.backgroundOpacity},
            {QStringLiteral("symbol"), style.symbol.value_or(QString())},
            {QStringLiteral("titlePoints"), style.titlePoints()}};
}
