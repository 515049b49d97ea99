/*
 * Keeps the fixed list of tip texts and steps through them. Entry 0 is skipped, and every step
 * wraps round within entries 1 to entryCount − 1.
 */
#include "help/Tips.h"

const QStringList& TipTexts() {
    // The list is built on first use and lives until the program ends; callers get a reference to
    // it.
    static const QStringList tips = {
        QStringLiteral("True"),
        QStringLiteral("Use the Data Manager to add employee names to the program."),
        QStringLiteral("The Data Manager screen allows viewing and editing of all Presenzo data. "),
        QStringLiteral("To open the Data Manager select Tools | Data Manager from the main menu."),
        QStringLiteral("The Presenzo screen is for employees to update their attendance status, whether they are in or "
                       "out of the building."),
        QStringLiteral(
            "If a person is in there will be a pin in the cell corresponding to their row in the In column. "),
        QStringLiteral("If a person is out there will be a pin in Out column, a pin under the hour when they expect to "
                       "return, the date they expect to return and any comments they might have left."),
        QStringLiteral("When you come in click on the cell under the In column and on the row in which your name is "
                       "displayed. "),
        QStringLiteral(
            "Before you leave click on the cell under the Out column of your name and then click on the hour "
            "when you will return."),
        QStringLiteral("In a multi-user environment click the refresh button to update the schedule with the latest "
                       "changes."),
        QStringLiteral("Presenzo may be customized to a certain extent by modifying the many configuration options. "),
        QStringLiteral("Configuration options are set in the Options screen."),
        QStringLiteral("To make the scheduler grid rows taller increase the Minimum Row Height setting."),
        QStringLiteral("To automatically refresh the schedule screen set the Auto Refresh options."),
        QStringLiteral("You can create and run SQL queries in the Data Manager."),
        QStringLiteral("Data can be exported and imported in the Data Manager."),
    };
    return tips;
}

int FirstTip(int startingTip, int entryCount) {
    // Zero, a negative number, or anything at or past entryCount starts on tip 1. With the 16
    // entries here, 16 gives 1 and 7 gives 7.
    return startingTip <= 0 || startingTip >= entryCount ? 1 : startingTip;
}

// Past the last entry it wraps to 1, never 0: with 16 entries, tip 15 is followed by 1.
int NextTip(int tip, int entryCount) { return tip + 1 >= entryCount ? 1 : tip + 1; }

// Tip 1 or lower steps back to the last tip: with 16 entries, tip 1 goes back to 15.
int PreviousTip(int tip, int entryCount) { return tip <= 1 ? entryCount - 1 : tip - 1; }
