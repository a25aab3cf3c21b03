#pragma once

#include <QtCore/QJsonArray>

namespace platform {

// Two copies of one list of elements with ids (say, what is stored and what an earlier build saved
// meanwhile) joined into one, losing nothing.
//
// An element only one side holds is taken, at its place among its neighbours. Of an element both
// hold and that differs, the one changed last ("updatedAt", the stored one when neither says) is
// taken; where both hold a list of elements with ids under one key (a column's "cards", a
// discussion's "messages"), those lists are joined the same way instead of one replacing the other,
// so that what each side added or changed is kept. An element of such a list that moved from one
// element to another (a card to another column) is kept once, where it was changed last.
//
// What is not taken (the older copy of something both changed) is `aside`, in the list's own form:
// the element, with only what was not taken of its inner lists. Nothing is dropped.
struct RecordJoin
{
    struct Result
    {
        QJsonArray joined;
        bool changed = false; // `joined` differs from the stored list
        QJsonArray aside;
    };
    static Result joinByID(const QJsonArray &stored, const QJsonArray &incoming);
};

} // namespace platform
