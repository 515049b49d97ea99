#pragma once

#include <QDate>
#include <QList>
#include <QTime>

#include "board/BoardModel.h"
#include "settings/Config.h"

// A board model filled without a database: 60-minute slots from 08:00 to 17:00 (slot columns 3 to
// 12, "Time left" 13, "Date to return" 14, "Comments" 15).
struct BoardSample {
    static constexpr int InCol = 1, OutCol = 2, Slot10 = 5, TimeLeftCol = 13, DateCol = 14, CommentCol = 15;

    TConfig config;
    BoardModel model{config};

    BoardSample() { model.setLayout(SlotLayout(QTime(8, 0), QTime(17, 0), 60), true); }

    static BoardRow in(const QString& name, qint64 id) {
        BoardRow row;
        row.Name = name;
        row.RecordId = id;
        row.In = true;
        return row;
    }
    static BoardRow out(const QString& name, qint64 id, const QString& comment = "At the dentist", int slot = Slot10) {
        BoardRow row;
        row.Name = name;
        row.RecordId = id;
        row.In = false;
        row.SlotCol = slot;
        row.TimeLeft = QTime(8, 30, 0);
        row.DateBack = QDate(2026, 3, 12);
        row.Comment = comment;
        return row;
    }
    // n rows named "Person 001" ..., every third one out.
    static QList<BoardRow> many(int n) {
        QList<BoardRow> rows;
        for (int i = 1; i <= n; ++i) {
            const QString name = QStringLiteral("Person %1").arg(i, 3, 10, QLatin1Char('0'));
            rows << (i % 3 == 0 ? out(name, i, QStringLiteral("Away %1").arg(i)) : in(name, i));
        }
        return rows;
    }
};
