// The default mail fragments.
#include "tickets/uTicketsConfig.h"

namespace {

// Returns one CSS rule as separate lines: the selector, each property indented by two spaces, and
// the closing brace. Rule("table {", {"width: 100%;"}) gives "table {", "  width: 100%;" and "}".
// The caller writes the opening brace and the semicolons, while the closing brace is added here.
// The text is read as Latin-1, so keep it to plain ASCII.
QStringList Rule(const char *pSelector, std::initializer_list<const char *> pProperties)
{
    QStringList out{QLatin1String(pSelector)};
    for (const char *p : pProperties)
        out << QStringLiteral("  ") + QLatin1String(p);
    out << QStringLiteral("}");
    return out;
}

// The address comes from the settings and lands inside a quoted attribute, so it is escaped: "&"
// becomes "&amp;" and a double quote can't end the attribute early. pText is inserted as it is and
// must already be valid HTML.
QString Link(const QString &pKey, const QString &pDefault, const QString &pText)
{
    return QStringLiteral("<a href=\"") + TicketsSetting(pKey, pDefault).toHtmlEscaped() +
           QStringLiteral("\" target=\"_blank\">") + pText + QStringLiteral("</a>");
}

} // namespace

// Fills FHtmlTexts with fragments, each a list of HTML or CSS lines. The marks %TITLE%, %NBDAYS%
// and %TESSARO_ITSM% are written out literally and not replaced here, so their spelling must stay
// in step with the code that fills them in. Settings are read during this call: a changed article
// address reaches the texts only when it runs again.
void TfrmTicketsConfig::InitHtmlTexts()
{
    tyHtmlTexts &t = FHtmlTexts;
    // The lines below only append, so without this reset a second call would double every
    // fragment.
    t = tyHtmlTexts();
    // Appending a list to a QStringList adds its elements, so CSS ends up as one flat list of
    // lines, not a list of rules. Order counts where selectors overlap: the "table" rule comes
    // after "table, th, td" and adds the width to the borders set there. The mso- properties are
    // meant for Outlook, and other programs skip properties they don't know.
    t.CSS << Rule("body {", {"font-family: Arial, Helvetica, sans-serif;", "font-size: 12px;", "font-weight: normal;",
                             "font-style: normal;", "font-variant: normal;", "line-height: normal;", "color: black;"})
          << Rule("h1 {",
                  {"background: #0097dd;", "background-color: #0097dd;", "color: white;", "border: thin solid #0097dd;",
                   "padding: 8px 8px 8px 8px;", "font-family: Arial, Helvetica, sans-serif;", "font-size: 18px;",
                   "font-weight: bold;", "font-style: normal;", "font-variant: small-caps;", "line-height: normal;",
                   "mso-line-height-rule: exactly;"})
          << Rule("h2 {", {"color: #0097dd;", "border-bottom: 2px solid #0097dd;", "padding: 5px 5px 5px 5px;",
                           "font-family: Arial, Helvetica, sans-serif;", "font-size: 16px;", "font-weight: bold;",
                           "font-style: normal;", "font-variant: small-caps;", "line-height: normal;",
                           "mso-line-height-rule: exactly;"})
          << Rule("h3 {", {"color: #2F5496;", "padding: 5px 5px 5px 5px;", "font-family: Arial, Helvetica, sans-serif;",
                           "font-size: 14px;", "font-weight: normal;", "font-style: normal;", "font-variant: normal;",
                           "line-height: normal;", "mso-line-height-rule: exactly;"})
          << Rule("p {", {"color: black;", "padding: 5px 5px 5px 5px;", "font-family: Arial, Helvetica, sans-serif;",
                          "font-size: 12px;", "font-weight: normal;", "font-style: normal;", "font-variant: normal;",
                          "line-height: normal;", "mso-line-height-rule: exactly;"})
          << Rule("thead {", {"font-weight: bolder;", "color: White;", "background-color: Black;"})
          << Rule("table, th, td {",
                  {"border: 1px solid black;", "border-collapse: collapse;", "padding: 5px;", "vertical-align: top;"})
          << Rule("table {", {"width: 100%;"}) << Rule("strong {", {"color: red;", "font-weight: bold;"});

    // The styles are repeated inline because some mail programs drop or ignore a style sheet.
    // Inline values also win over the sheet: "border:none" removes the 1px border that the "table,
    // th, td" rule would draw around the title. A change to the look of h1 therefore has to be
    // made both here and in the CSS above.
    t.H1 << QStringLiteral("&nbsp;<br>")
         << QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\" border=\"0\" "
                           "style=\"border:none; border-collapse:collapse;\">")
         << QStringLiteral("  <tr>")
         << QStringLiteral("    <td style=\"background-color:#0097dd; padding:8px; border:none;\">")
         << QStringLiteral("      <h1 style=\"margin:0; color:white; border:none; font-family:Arial, Helvetica, "
                           "sans-serif; font-size:18px; font-weight:bold; font-style:normal; font-variant:small-caps; "
                           "line-height:normal; mso-line-height-rule:exactly;\">%TITLE%</h1>")
         << QStringLiteral("    </td>") << QStringLiteral("  </tr>") << QStringLiteral("</table>");

    // The heading is kept apart from the two texts so that it can be followed by either one: the
    // "With" text introduces a list of tickets, the "Without" text stands alone when there are
    // none.
    t.Unassigned_Title << QStringLiteral("<h2>Unassigned</h2>");
    t.Unassigned_With << QStringLiteral("<p>These tickets are not yet assigned.</p>");
    t.Unassigned_Without << QStringLiteral("<p>All tickets have been assigned.</p>");
    t.WithoutUpdate_Title << QStringLiteral("<h2>Without update</h2>");
    // %NBDAYS% stands for the number of days. The sentence says "more than", so with 5 days it
    // speaks of tickets untouched for longer than 5 days, not for exactly 5.
    t.WithoutUpdate_With
        << QStringLiteral("<p>These tickets have not been updated for more than %NBDAYS% days.</p>")
        << QStringLiteral("<p>If the task associated with the ticket is scheduled, change the ticket status from "
                          "\"Waiting\" to \"Planned (without SLA)\" and it will no longer appear in this list.</p>");
    t.WithoutUpdate_Without << QStringLiteral("<p>All tickets have been updated recently.</p>");

    // Serves only to build the default addresses and ends with a slash, as the article names are
    // appended directly. A setting such as ArticleSupervisor replaces the whole address, not just
    // the part after this base.
    const QString kb = QStringLiteral("https://support.tessaro-itsm.com/kb/");
    // Unlike the two sections above, this one carries its heading in the same fragment and has no
    // variant for an empty list, so it only makes sense when there are tickets to show under it.
    // The greater-than sign is written as an entity because these lines go out as raw HTML.
    t.More10 << QStringLiteral("<h2>&gt; 10 exchanges</h2>")
             << QStringLiteral("<p>10 exchanges have been added automatically by the supervisor, no exchanges will be "
                               "added to this ticket during the next executions of the control.</p>")
             << QStringLiteral("<p>The explanation for this message is described in ") +
                    Link(QStringLiteral("ArticleSupervisor"), kb + QStringLiteral("supervisor-exchanges"),
                         QStringLiteral("this article")) +
                    QStringLiteral(".</p>")
             << QStringLiteral("<p>Was this ticket managed in accordance with the recommendations in the article ") +
                    Link(QStringLiteral("ArticleMonitoringAlert"), kb + QStringLiteral("monitoring-alert-tickets"),
                         QStringLiteral("How do I manage tickets created following a monitoring alert?")) +
                    QStringLiteral(".</p>")
             << QStringLiteral("<p>Would it be wise to set up a maintenance window until the issue is resolved?</p>");

    // This fragment has no heading of its own. It tells the reader that only late tasks follow, so
    // a change in which tasks are listed needs a change of this wording too.
    t.Tasks << QStringLiteral("<p>A task is a specific, assignable action to be performed by an operator (e.g. "
                              "scheduling the billing process, changing backup tapes, a recurring check).</p>")
            << QStringLiteral("<p>Tasks are assigned to a team and, if applicable, to an operator, and are "
                              "characterized by a due date, a priority and a status.</p>")
            << QStringLiteral("<p>A task must be processed <b>before</b> its deadline. Only the tasks that are late "
                              "(deadline in the past) are listed below.</p>")
            << QStringLiteral("<p>For more information on how to process tasks, please refer to ") +
                   Link(QStringLiteral("ArticleTasks"), kb + QStringLiteral("processing-tasks"),
                        QStringLiteral("this article")) +
                   QStringLiteral(".</p>");

    // %TESSARO_ITSM% sits inside a quoted href, so whatever replaces it must be fit for an
    // attribute. The template name is plain text from the settings and is escaped before it joins
    // the HTML. The numbered list is opened and closed in separate lines, which must stay in this
    // order. The paragraphs explain who is a main recipient and who is in copy, so they have to be
    // kept in line with the rules that choose the recipients.
    t.Why << QStringLiteral("<p>The first reason: you have an active account in the <a href=\"%TESSARO_ITSM%\" "
                            "target=\"_blank\">Tessaro ITSM</a> application.</p>")
          << QStringLiteral("<p>If you no longer use this application or no longer work for the organizations listed "
                            "at the beginning of the email, request that your account be deactivated or modified by "
                            "creating ") +
                 Link(QStringLiteral("ArticleAccountRequest"), kb + QStringLiteral("operator-account-request"),
                      QStringLiteral("a ticket")) +
                 QStringLiteral(". Create a new request for the TESSARO-ITSM organization and select the template \"") +
                 TicketsSetting(QStringLiteral("OperatorTemplate"), QStringLiteral("Operator creation / deletion"))
                     .toHtmlEscaped() +
                 QStringLiteral("\".</p>")
          << QStringLiteral("<h3>You received the email as the primary recipient.</h3>")
          << QStringLiteral("<p>There are two possibilities:</p>") << QStringLiteral("<ol>")
          << QStringLiteral("  <li>If there are unassigned tickets and you are part of the team to which the ticket is "
                            "assigned, you will receive this email because someone on the team needs to assign the "
                            "ticket.</li>")
          << QStringLiteral("  <li>Or one of the tickets without updates, or one of the tickets with more than 10 "
                            "automatic exchanges is assigned to you.</li>")
          << QStringLiteral("</ol>") << QStringLiteral("<h3>You are copied on the email.</h3>")
          << QStringLiteral("<p>If you are copied on this email, it means that you are part of one of the teams for "
                            "which tickets are analyzed (see the list at the top of the page). You are receiving this "
                            "email for informational purposes only.</p>");
}
