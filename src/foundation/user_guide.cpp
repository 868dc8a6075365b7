/*
 * Keeps a PDF user guide in the program folder in step with the guide built into the program. The
 * guide is HTML from userGuideHtml(), with an import-formats section appended by
 * importFormatsHtml() from a Markdown resource. That section's code blocks are sized by
 * codeFontPoints() and sizeCodeBlocks(). ensureUserGuide() compares the Creator field of an
 * existing PDF with guideStamp(), made from the program version and a hash of that HTML. Only when
 * they differ does it lay the guide out on Letter pages in memory and write it through WholeFile.
 * guidePage() gives the same page to the writer and to the font sizing.
 */
#include "foundation/user_guide.h"

#include "foundation/splash.h"
#include "foundation/whole_file.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QTextDocument>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace vestra {

namespace {

// Marks the PDF with the version of the guide it holds, so that a guide left
// by an older program is written anew.
QString guideStamp()
{
    // Uses the first 16 hex digits of a SHA-256 of the full HTML. Any change to the guide text or
    // to the import-formats resource changes the stamp, and so does a new version number.
    const QByteArray digest =
        QCryptographicHash::hash(userGuideHtml().toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return QStringLiteral("VESTRA-WB ") + programVersion() + QStringLiteral(" guide ") + QString::fromLatin1(digest);
}

// QTextDocument::print() lays the text out inside margins of 2 cm of its own,
// so the printed page itself has none.
constexpr double kPrintMarginPoints = 2 / 2.54 * 72;

QPageLayout guidePage()
{
    // Letter, portrait, with zero margins, so paintRect is the whole page.
    return QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF());
}

// The type size of a code block: at most 9 points, less where its longest line
// would otherwise run past the page edge (code lines are never wrapped, so that
// a header line or an example reads and copies whole). A monospace character
// is about 0.6 em wide; the factor leaves room for the block's margins.
double codeFontPoints(qsizetype longestLine)
{
    // Letter is 612 pt wide. Minus two margins of about 56.7 pt, times 0.96, that leaves about
    // 478.7 pt. For a longest line of 80 characters, 478.7/48.8 is about 9.81, which floors to 9.5
    // and is capped at 9. For 100 characters it gives 7.5.
    const double width = (guidePage().paintRect(QPageLayout::Point).width() - 2 * kPrintMarginPoints) * 0.96;
    // An empty block counts as one character, so the division never divides by zero.
    const double fitting = width / (0.61 * double(std::max<qsizetype>(longestLine, 1)));
    // Rounds down to a half point, so the size never exceeds what fits.
    return std::min(9.0, std::floor(fitting * 2) / 2);
}

// Gives the n-th <pre> of the html (one per code line) the n-th type size.
QString sizeCodeBlocks(QString html, const QList<double>& points)
{
    // at moves forward through the html, so each size goes to the next <pre> in document order;
    // sizes left over once the tags run out are dropped.
    qsizetype at = 0;
    for (const double size : points) {
        at = html.indexOf(QLatin1String("<pre"), at);
        if (at < 0)
            break;
        const QString style = QStringLiteral("font-size:%1pt; ").arg(size);
        const qsizetype tagEnd = html.indexOf(QLatin1Char('>'), at);
        const qsizetype styleAt = html.indexOf(QLatin1String("style=\""), at);
        // A style attribute inside this tag gets the size at the start of its value; a tag without
        // one gets a new attribute right after "<pre". For example, <pre style="margin:0"> becomes
        // <pre style="font-size:8.5pt; margin:0">.
        if (styleAt >= 0 && styleAt < tagEnd)
            html.insert(styleAt + 7, style);
        else
            html.insert(at + 4, QStringLiteral(" style=\"") + style + QLatin1Char('"'));
        // Skips past the tag just edited, so the next search starts after it.
        at = html.indexOf(QLatin1Char('>'), at);
    }
    return html;
}

// The import file formats, kept once in docs/import-formats.md and built in as
// a resource, as a numbered section of the guide: the document's own title
// gives way to the section's, and its headings move one level down.
QString importFormatsHtml()
{
    // The ":/" path reads the Qt resource system; if the resource is missing, the section is left
    // out.
    QFile file(QStringLiteral(":/guide/import-formats.md"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // Drops the document's "# " title so that the section heading added below stands in its place.
    if (!lines.isEmpty() && lines.first().startsWith(QLatin1String("# ")))
        lines.removeFirst();
    bool inCode = false;
    QList<double> codeSizes; // one per code line: the size of its block
    qsizetype longest = 0;
    qsizetype blockLines = 0;
    for (QString& line : lines) {
        // At a closing fence, the block's size is appended blockLines times. For example, a 3-line
        // block whose longest line has 100 characters adds 7.5 three times.
        if (line.startsWith(QLatin1String("```"))) {
            if (inCode)
                codeSizes.insert(codeSizes.size(), blockLines, codeFontPoints(longest));
            inCode = !inCode;
            longest = 0;
            blockLines = 0;
        } else if (inCode) {
            longest = std::max(longest, line.size());
            ++blockLines;
        } else if (line.startsWith(QLatin1Char('#'))) {
            // An extra '#' lowers each heading outside code by one level, so "## " becomes "### ".
            // Lines starting with '#' inside fences stay as code.
            line.prepend(QLatin1Char('#'));
        }
    }
    QTextDocument formats;
    // QTextDocument turns the Markdown into HTML. Only the part between the body tags is kept, so
    // the section can sit inside the guide's own body.
    formats.setMarkdown(lines.join(QLatin1Char('\n')));
    const QString html = formats.toHtml();
    const qsizetype bodyTag = html.indexOf(QLatin1String("<body"));
    const qsizetype bodyStart = html.indexOf(QLatin1Char('>'), bodyTag) + 1;
    const qsizetype bodyEnd = html.lastIndexOf(QLatin1String("</body>"));
    if (bodyTag < 0 || bodyEnd < bodyStart)
        return {};
    // The number 5 follows sections 1 to 4 written in userGuideHtml().
    return QStringLiteral("<h2>5. Import file formats</h2>\n")
        + sizeCodeBlocks(html.mid(bodyStart, bodyEnd - bodyStart), codeSizes);
}

bool holdsThisGuide(const QString& path)
{
    // A missing file or a PDF that does not load counts as not holding this guide, so
    // ensureUserGuide() writes a new one.
    if (!QFileInfo(path).isFile())
        return false;
    QPdfDocument pdf;
    if (pdf.load(path) != QPdfDocument::Error::None)
        return false;
    // Equal stamps mean the PDF was made from the same program version and the same guide HTML.
    return pdf.metaData(QPdfDocument::MetaDataField::Creator).toString() == guideStamp();
}

} // namespace

QString userGuidePath(const QString& programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral("VESTRA Documentation/VESTRA4.0-WB-Users-Guide.pdf"));
}

bool ensureUserGuide(const QString& path)
{
    // An up-to-date guide is left untouched, so repeated calls do not rewrite the file.
    if (holdsThisGuide(path))
        return true;
    // Creates the documentation folder and any missing parents; if that fails, the result is
    // false.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    // Made in memory and written whole: a full disk leaves the earlier guide, or none.
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        // The writer and document are scoped to this block, so both are gone before the buffer's
        // bytes are written to disk.
        QPdfWriter writer(&pdf);
        writer.setTitle(QStringLiteral("VESTRA-WB 4.0 User Guide"));
        writer.setCreator(guideStamp());
        writer.setPageLayout(guidePage());
        writer.setResolution(300);
        QTextDocument doc;
        // Lines break between words only: an id in a narrow table column stays whole.
        QTextOption wrapping = doc.defaultTextOption();
        wrapping.setWrapMode(QTextOption::WordWrap);
        doc.setDefaultTextOption(wrapping);
        doc.setHtml(userGuideHtml());
        // Lays the document out for the writer's page and paints every page into the buffer.
        doc.print(&writer);
    }
    WholeFile file;
    // If opening, writing or committing fails, the call still returns true when a file exists at
    // the path, so an earlier guide stays in use.
    return (file.open(path) && file.write(pdf.data()) && file.commit()) || QFileInfo(path).isFile();
}

// One raw string, with the import-formats section and the closing tags appended. Any edit here
// changes guideStamp(), so the next ensureUserGuide() rewrites the PDF.
QString userGuideHtml()
{
    return QStringLiteral(R"(
<html><body style="font-family: sans-serif; font-size: 10pt;">
<h1 align="center">VESTRA-WB 4.0 User Guide</h1>
<p align="center">VESTRA 4.4</p>

<h2>1. What VESTRA does</h2>
<p>VESTRA is a workbench for testing event detection systems (EDS tools): programs that watch the
readings of water-quality sensors at a monitoring location and raise alerts when the water looks
contaminated. VESTRA keeps a library of monitoring locations, their parameters (sensor signals),
parameter types, contaminants with their reaction factors, event profiles and the registered EDS
tools with their configurations. From this library you define <i>batches</i>; executing a batch
feeds the baseline data of a location, with simulated contamination events added, to an EDS tool
and archives what the tool detects. The results are then exported for analysis.</p>

<h2>2. Connecting to a database</h2>
<p>Everything VESTRA knows lives in one database. Started with <tt>scripts/run</tt>, VESTRA-WB is
connected from the first start: when no settings file exists yet, the script writes one whose
connection is the embedded database <tt>vestra.db</tt> in the program folder
(<tt>~/.local/share/VESTRA</tt>), created empty at that first connection. Started any other way
with no settings file, no database is chosen yet:
VESTRA says <i>Oracle Server is not connected.</i> and asks you to connect from the File menu.</p>
<p>Choose <b>File, Connect Oracle Database</b>. The <i>Database Selection</i> window asks for:</p>
<ul>
<li><b>Oracle Instance Name</b>: the database to work with. Either
  <ul>
  <li>the path of a database file, for example <tt>/home/analyst/vestra.db</tt>: an embedded
  database on this computer, created when it does not exist yet (in a folder that exists);
  nothing else needs to be installed; or</li>
  <li>the address of a PostgreSQL server database, for example
  <tt>postgresql://dbhost:5432/vestra</tt>, to share one database between several analysts.</li>
  </ul>
  The name may not contain the characters <tt>;</tt>, <tt>{</tt> or <tt>}</tt>, control characters or a password: the account and password go in their own boxes.</li>
<li><b>User Account</b> and <b>Password</b>: your account on the PostgreSQL server. An embedded
database file needs neither.</li>
</ul>
<p>Press <b>Connect</b>. When the connection opens, VESTRA saves your choice as the default for the
next start (the password is stored scrambled, in a settings file only you can read), creates the
tables of a new database, brings the tables of an older database up to date, and opens the main
window again with every list filled. When it fails, VESTRA shows the reason and then
<i>Connection to Oracle Server failed.</i>; the window stays open so that you can correct your
entries. <b>Close</b> leaves the window without connecting.</p>
<p>A connection to a PostgreSQL server can be lost while VESTRA works: the server restarts or shuts
down, another of its processes crashes, an administrator ends the session, the network drops. The
step that meets it shows the reason the server gave, in the server's language, or else the
network's; every later step says <i>The connection to the database was lost.</i> until you choose
<b>File, Connect Oracle Database</b> again. A list or a check that could not read all its rows
says why in a box; it never goes on with the rows it read as if they were all.</p>

<h2>3. The main window</h2>
<p>The main window holds seven pages on tabs. When the window is smaller than the pages, scroll
bars move the pages inside it. The menus are:</p>
<ul>
<li><b>File</b>: <i>Connect Oracle Database</i> and <i>Exit</i>. Closing the window saves your
settings.</li>
<li><b>Add</b>, <b>Edit</b>, <b>View</b>: windows to add, change and view the library data and the
analysis settings.</li>
<li><b>About</b>: this user guide and the program's version.</li>
</ul>
<p>The status line on the Launch Manager page reports what VESTRA is doing. A failure is shown in
red and stays until the next batch starts, so that later progress messages cannot hide it.</p>

<h3>3.1 Location Manager</h3>
<p>Choose a monitoring location and assign parameters to it: the list on the left holds every
parameter of the library, the list on the right the parameters measured at the chosen
location.</p>

<h3>3.2 EDS Registration</h3>
<p>Register an EDS tool: its folder, program file and data folder, and the catalogue of variables
the tool understands, with their default values.</p>

<h3>3.3 EDS Configuration</h3>
<p>Define named configurations of a registered EDS tool: the value of each of its variables. A
batch runs with one configuration.</p>

<h3>3.4 Import Manager</h3>
<p>Load data from CSV files: the library (locations, parameters, parameter types, contaminants,
event profiles), the EDS tools with their variables and configurations, the baseline sensor data of
a location, and batch definitions.</p>

<h3>3.5 Batch Manager</h3>
<p>Define a batch: its Batch ID, the location, the start and end date, the polling interval in
minutes and the EDS configuration; then up to three event start times, up to ten contaminants with
their concentrations and up to five event profiles. Every entry is checked when you leave its box,
and the page shows how many event runs the batch will have: one for every combination of event
start, contaminant and event profile; the baseline run that is created with them is not counted.
The <b>...</b> buttons open a calendar for the dates and a date and time picker for the event
starts. In the calendar a click on a day, or a typed key (<i>Enter</i> and <i>Escape</i> included;
the arrow keys only move the day), writes the day shown into the box; only closing the calendar
window leaves the box as it was. Closing the date and time picker without <i>Done</i> leaves its
box as it was. Dates are always written month first (<tt>mm/dd/yyyy</tt>). <b>Create Batch/Runs</b> stores the batch and its runs.</p>

<h3>3.6 Launch Manager</h3>
<p>The batch tree lists every batch with its runs. Select a batch and press <b>Execute
Batch</b> to run it, <b>Abort Processing</b> to stop it, and <b>Open Batch Info</b> to see its
details and hand dataset jobs to the export component. Tick <b>Log Results and Data</b> to write
the data and results of every run into a folder of your choice while the batch runs.</p>

<h3>3.7 Export Manager</h3>
<p>Tick the runs whose results you want in the result tree, narrow the tree with the filter if
needed, and export per-run data and result files, alert lists, or the performance reports that
sweep a detection threshold and count detected events, times to detect and false alerts.</p>

<h2>4. How a batch runs</h2>
<ol>
<li>The baseline data of the batch's location and date range is posted once, on the polling grid
when the batch has a polling interval.</li>
<li>Runs are processed in run order; runs that already have archived results are skipped, so an
aborted batch can be continued.</li>
<li>For every event run VESTRA starts again from the baseline, adds the run's simulated
contamination event (the contaminant's concentration shaped by the event profile and turned into
sensor changes by the reaction factors), and cuts the data to a screening window around the
event.</li>
<li>The EDS tool of the batch's configuration is started and driven time step by time step through
a message queue in the database; the built-in setpoint methods can stand in for an external
tool.</li>
<li>When the tool has processed the last time step of a run, its detections are archived and the
batch tree marks the run as completed.</li>
<li>Progress goes to the status line and to the batch log, a text file
<tt>Batch-&lt;batch id&gt;.txt</tt> in the program folder. A failure that ends the batch stands
in red on the status line, also when a box told it (then in the box's words), and in the batch log
after <i>Error:</i>.</li>
</ol>
<p>After the last run VESTRA stops the tool and reports <i>Batch Processing Completed</i>. After an
abort or a failure it reports <i>Batch Processing Aborted</i>, writes <i>Aborted:</i> and the time
to the batch log, and offers to delete the results archived for the batch.</p>
<p>One batch executes at a time on a database, and a batch of one id one at a time from a program
folder (programs connected to other databases may keep their batch logs in the same folder, and the
log is named after the batch id): a second execution is refused, saying why, until the first has
finished.</p>
)") + importFormatsHtml() + QStringLiteral("</body></html>\n");
}

} // namespace vestra
