#pragma once
// Records of the late-tickets follow-up: SMTP settings and the eleven mail
// fragments, each fragment described once (file section, editor, tag).
#include "core/uTypes.h"
#include "core/uTypesInventory.h"
#include "core/uTypesTickets.h"

#include <QStringList>
#include <array>

struct tySMTPserver
{
    QString Server;
    int Port = 25;
    bool UseSSL = true;
    QString UserName;
    QString Password;
    QString DefaultTo;
    QString DefaultCC;
};

using tyArrayString = QStringList;

struct tyHtmlTexts
{
    tyArrayString CSS;
    tyArrayString H1;
    tyArrayString Unassigned_Title;
    tyArrayString Unassigned_With;
    tyArrayString Unassigned_Without;
    tyArrayString WithoutUpdate_Title;
    tyArrayString WithoutUpdate_With;
    tyArrayString WithoutUpdate_Without;
    tyArrayString More10;
    tyArrayString Tasks;
    tyArrayString Why;
};

// One fragment: its section in the .tkt file, its editor, preview and tag.
struct tyHtmlFragment
{
    tyArrayString tyHtmlTexts::*Member;
    const char *Section;
    const char *Editor;
    const char *Preview; // empty for the CSS editor
    int Tag;
};

// In the order of the editors and of the file's sections.
inline constexpr std::array<tyHtmlFragment, 11> cHtmlFragments{{
    {&tyHtmlTexts::CSS, "CSS", "seCSS", "", 90},
    {&tyHtmlTexts::H1, "H1", "seH1", "hlH1", 50},
    {&tyHtmlTexts::Unassigned_Title, "Unassigned.Title", "seUnassigned_Title", "hlUnassigned_Title", 10},
    {&tyHtmlTexts::Unassigned_With, "Unassigned.With", "seUnassigned_With", "hlUnassigned_With", 11},
    {&tyHtmlTexts::Unassigned_Without, "Unassigned.Without", "seUnassigned_Without", "hlUnassigned_Without", 12},
    {&tyHtmlTexts::WithoutUpdate_Title, "WithoutUpdate.Title", "seWithoutUpdate_Title", "hlWithoutUpdate_Title", 20},
    {&tyHtmlTexts::WithoutUpdate_With, "WithoutUpdate.With", "seWithoutUpdate_With", "hlWithoutUpdate_With", 21},
    {&tyHtmlTexts::WithoutUpdate_Without, "WithoutUpdate.Without", "seWithoutUpdate_Without", "hlWithoutUpdate_Without",
     22},
    {&tyHtmlTexts::More10, "More10", "seMore10", "hlMore10", 30},
    {&tyHtmlTexts::Tasks, "Tasks", "seTasks", "hlTasks", 60},
    {&tyHtmlTexts::Why, "Why", "seWhy", "hlWhy", 40},
}};
