/*
 * Lays out the bands of a report document on pages in millimetres and paints them with a QPainter
 * whose coordinate system is scaled to 1/100 mm. The constructor copies the document, resolves one
 * font for each element of each band, and then runs layOut(), which fills pages with PlacedBand
 * entries: a band index, a data row and a top position. Every output path ends in the
 * three-argument paintPage(), which maps page units onto a target rectangle and lets paintBand()
 * draw each visible element. Image rendering, PDF export and external painters differ only in how
 * that target is chosen. Font family lookups are cached for the whole process behind a mutex.
 */
#include "reportengine/render/ReportRenderer.h"

#include "reportengine/render/ExportError.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextOption>

#include <cmath>
#include <vector>

namespace Render {

namespace {

// Painting happens in 1/100 mm. Fonts get their size as an integer pixel size in these units,
// so a point size is off by at most 0.005 mm whatever the device; sizing them in millimetres
// (or device pixels at low resolution) would round 8 pt to 3 mm or to whole screen pixels.
constexpr double kUnitsPerMm = 100.0;
// There are 25.4 mm per inch and 72 points per inch, so 8 pt is 2.822 mm, which is 282 units.
constexpr double kMmPerPoint = 25.4 / 72.0;
// This is the tolerance used when comparing sums of millimetre heights, so rounding noise does not
// push a band that fits exactly onto a new page.
constexpr double kEpsilon = 1e-6;
// Height of the layout box of a text without a height; it only has to hold any text.
constexpr double kOpenHeightMm = 10000.0;

double units(double mm)
{
    return mm * kUnitsPerMm;
}

QRectF unitsRect(double left, double top, double width, double height)
{
    return QRectF(units(left), units(top), units(width), units(height));
}

struct TextStyle
{
    explicit TextStyle(const QFont &f) : font(f), metrics(f) { }

    QFont font;
    QFontMetricsF metrics;
};

QRectF fullPageRect(const Report::PageSetup &page, double dpiX, double dpiY)
{
    return QRectF(0, 0, page.width / 25.4 * dpiX, page.height / 25.4 * dpiY);
}

// For an image, the dpi is recomputed from dots per metre instead of taken from the integer
// logicalDpiX(), so a fractional resolution stored by renderPage() survives.
double deviceDpiX(const QPaintDevice *device)
{
    if (device->devType() == QInternal::Image)
        return static_cast<const QImage *>(device)->dotsPerMeterX() * 0.0254;
    return device->logicalDpiX();
}

double deviceDpiY(const QPaintDevice *device)
{
    if (device->devType() == QInternal::Image)
        return static_cast<const QImage *>(device)->dotsPerMeterY() * 0.0254;
    return device->logicalDpiY();
}

// Only these kinds get a resolved font. Every other element still gets a default QFont entry, so
// that style indices stay aligned with element indices.
bool isTextElement(Report::ElementKind kind)
{
    return kind == Report::ElementKind::Label || kind == Report::ElementKind::Field
        || kind == Report::ElementKind::ReportTitle;
}

} // namespace

struct ReportRenderer::Private
{
    Report::ReportDocument doc;
    QList<QList<PlacedBand>> pages;
    // The style table is sized to all bands, visible or not, so placed.band and the element index
    // address it directly.
    std::vector<std::vector<TextStyle>> styles; // per band, per element

    void layOut();
    void paintBand(QPainter *painter, const PlacedBand &placed) const;
    void paintText(QPainter *painter, const Report::Element &element, const TextStyle &style,
                   const QString &text, double bandTop) const;
    QString text(const Report::Element &element, int row) const;
};

// Visible bands are grouped by kind in document order. The title goes on the first page only, page
// headers on every page, and the detail bands once per data row in their order. Summaries follow
// all the rows, and footers sit at the bottom of the printable area. For example, with marginTop
// 10, printable height 277 and footers 8 high, bodyBottom is 279.
void ReportRenderer::Private::layOut()
{
    using Report::BandKind;
    const Report::PageSetup &page = doc.page;

    QList<int> titles, headers, details, summaries, footers;
    for (int i = 0; i < doc.bands.size(); ++i) {
        const Report::Band &band = doc.bands.at(i);
        if (!band.visible)
            continue;
        switch (band.kind) {
        case BandKind::Title:
            titles.append(i);
            break;
        case BandKind::PageHeader:
            headers.append(i);
            break;
        case BandKind::Detail:
            details.append(i);
            break;
        case BandKind::Summary:
            summaries.append(i);
            break;
        case BandKind::PageFooter:
            footers.append(i);
            break;
        }
    }

    auto heightOf = [this](int band) {
        // A negative height counts as zero, so y never moves upwards.
        return std::max(0.0, doc.bands.at(band).height);
    };
    double footerHeight = 0;
    for (int band : footers)
        footerHeight += heightOf(band);
    const double bodyBottom = page.marginTop + page.printableHeight() - footerHeight;
    // Bands that are not tied to a row show the first row's fields. For an empty dataset the row
    // is -1, and their Field texts come out empty.
    const int firstRow = doc.data.rows.isEmpty() ? -1 : 0;

    QList<PlacedBand> current;
    double y = 0;
    double emptyPageY = 0; // where the body of the current page starts below title and header
    auto startPage = [&](bool first) {
        current.clear();
        y = page.marginTop;
        if (first) {
            for (int band : titles) {
                current.append({band, firstRow, y});
                y += heightOf(band);
            }
        }
        for (int band : headers) {
            current.append({band, firstRow, y});
            y += heightOf(band);
        }
        emptyPageY = y;
    };
    auto finishPage = [&] {
        // Footers start at bodyBottom, not below the last body band, so they stand at the same
        // place on every page.
        double footerY = bodyBottom;
        for (int band : footers) {
            current.append({band, firstRow, footerY});
            footerY += heightOf(band);
        }
        pages.append(current);
    };
    // A band higher than a whole page stays on the page it starts, or it would never be placed.
    auto place = [&](int band, int row) {
        // A page break happens only when the band would overflow the page and the page already
        // holds something below its header. With y = 275, a band 10 high and bodyBottom 279, the
        // band moves to a new page, unless 275 is the top of an empty body.
        if (y + heightOf(band) > bodyBottom + kEpsilon && y > emptyPageY + kEpsilon) {
            finishPage();
            startPage(false);
        }
        current.append({band, row, y});
        y += heightOf(band);
    };

    startPage(true);
    // With no rows, no detail band is placed, but a page with titles, headers, summaries and
    // footers is still produced.
    for (int row = 0; row < doc.data.rows.size(); ++row) {
        for (int band : details)
            place(band, row);
    }
    for (int band : summaries)
        place(band, firstRow);
    // The last page is always appended, so every layout has at least one page.
    finishPage();
}

QString ReportRenderer::Private::text(const Report::Element &element, int row) const
{
    switch (element.kind) {
    case Report::ElementKind::Label:
        return element.text;
    case Report::ElementKind::ReportTitle:
        return doc.title;
    case Report::ElementKind::Field:
        // A row of -1 yields an empty string, and paintBand() skips empty texts.
        return row < 0 ? QString()
                       : Report::formatValue(doc.data.value(row, element.field), element.format);
    case Report::ElementKind::Line:
    case Report::ElementKind::Rect:
    case Report::ElementKind::Image:
        break;
    }
    return {};
}

void ReportRenderer::Private::paintBand(QPainter *painter, const PlacedBand &placed) const
{
    const Report::Band &band = doc.bands.at(placed.band);
    const double bandWidth = doc.page.printableWidth();
    for (int i = 0; i < band.elements.size(); ++i) {
        const Report::Element &element = band.elements.at(i);
        if (!element.visible)
            continue;
        // Element left is measured from the left margin and top from the band's placed top; both
        // are in millimetres until units() converts them.
        const double left = doc.page.marginLeft + element.left;
        const double top = placed.top + element.top;
        if (element.kind == Report::ElementKind::Line) {
            // A width of zero or less makes the line run to the right edge of the printable width.
            const double width = element.width > 0 ? element.width : bandWidth - element.left;
            QPen pen(Qt::black, units(element.penWidth), Qt::SolidLine, Qt::FlatCap);
            painter->setPen(pen);
            painter->drawLine(QLineF(units(left), units(top), units(left + width), units(top)));
        } else if (element.kind == Report::ElementKind::Rect) {
            // A rectangle without a positive width and height is not drawn.
            if (element.width <= 0 || element.height <= 0)
                continue;
            QPen pen(Qt::black, units(element.penWidth), Qt::SolidLine, Qt::SquareCap,
                     Qt::MiterJoin);
            painter->setPen(pen);
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(unitsRect(left, top, element.width, element.height));
        } else if (element.kind == Report::ElementKind::Image) {
            // Scaled without smoothing: a code's modules stay sharp on any printer.
            const QImage image = doc.data.value(placed.row, element.field).value<QImage>();
            if (!image.isNull() && element.width > 0 && element.height > 0)
                painter->drawImage(unitsRect(left, top, element.width, element.height), image);
        } else {
            // Any remaining kind (Label, Field, ReportTitle) is painted as text, using the style
            // resolved for this element.
            const QString shown = text(element, placed.row);
            if (!shown.isEmpty())
                paintText(painter, element, styles[placed.band][i], shown, placed.top);
        }
    }
}

void ReportRenderer::Private::paintText(QPainter *painter, const Report::Element &element,
                                        const TextStyle &style, const QString &shown,
                                        double bandTop) const
{
    const double bandWidth = doc.page.printableWidth();
    // There are three width modes. centerOnBand spans the whole printable width and centres the
    // text; a positive width is used as given; otherwise the box runs from the element's left to
    // the right edge.
    double left = element.left;
    double width = element.width;
    Qt::Alignment alignment = element.align == Report::Align::Right ? Qt::AlignRight
        : element.align == Report::Align::Center                    ? Qt::AlignHCenter
                                                                    : Qt::AlignLeft;
    const bool fixedWidth = !element.centerOnBand && element.width > 0;
    if (element.centerOnBand) {
        left = 0;
        width = bandWidth;
        alignment = Qt::AlignHCenter;
    } else if (!fixedWidth) {
        width = std::max(0.0, bandWidth - element.left);
    }
    // Without a height, the box is tall enough that text is never cut at the bottom.
    const double height = element.height > 0 ? element.height : kOpenHeightMm;
    const QRectF box = unitsRect(doc.page.marginLeft + left, bandTop + element.top, width, height);

    // Only fixed-width boxes are clipped. Wrapped text is clipped only when the height is fixed
    // too. A single line is clipped when it is wider than the box, taller than a fixed height, or
    // contains a line break. Open-width text is never clipped.
    bool clip = false;
    if (fixedWidth) {
        if (element.wrap)
            clip = element.height > 0;
        else
            clip = style.metrics.horizontalAdvance(shown) > box.width() + kEpsilon
                || (element.height > 0 && style.metrics.height() > box.height() + kEpsilon)
                || shown.contains(u'\n');
    }

    QTextOption option(alignment | Qt::AlignTop);
    // WrapAtWordBoundaryOrAnywhere breaks inside a word when that word alone is wider than the
    // box.
    option.setWrapMode(element.wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                    : QTextOption::NoWrap);
    painter->setFont(style.font);
    painter->setPen(Qt::black);
    if (clip) {
        // save() and restore() keep the clip rectangle from reaching later elements.
        painter->save();
        painter->setClipRect(box, Qt::IntersectClip);
        painter->drawText(box, shown, option);
        painter->restore();
    } else {
        painter->drawText(box, shown, option);
    }
}

ReportRenderer::ReportRenderer(const Report::ReportDocument &document)
    : m_d(std::make_unique<Private>())
{
    m_d->doc = document;
    // Styles are built once here, so painting any number of pages never resolves a font again.
    m_d->styles.resize(document.bands.size());
    for (int b = 0; b < document.bands.size(); ++b) {
        const Report::Band &band = document.bands.at(b);
        m_d->styles[b].reserve(band.elements.size());
        for (const Report::Element &element : band.elements) {
            m_d->styles[b].emplace_back(isTextElement(element.kind) ? resolvedFont(element.font)
                                                                    : QFont());
        }
    }
    // Layout runs last, because it reads the copied document that the renderer keeps from now on.
    m_d->layOut();
}

ReportRenderer::~ReportRenderer() = default;

const Report::ReportDocument &ReportRenderer::document() const
{
    return m_d->doc;
}

int ReportRenderer::pageCount() const
{
    return int(m_d->pages.size());
}

QSizeF ReportRenderer::pageSize() const
{
    return QSizeF(m_d->doc.page.width, m_d->doc.page.height);
}

QList<ReportRenderer::PlacedBand> ReportRenderer::bandsOnPage(int page) const
{
    // value() returns an empty list for a page out of range.
    return m_d->pages.value(page);
}

QString ReportRenderer::elementText(const Report::Element &element, int row) const
{
    return m_d->text(element, row);
}

void ReportRenderer::paintPage(QPainter *painter, int page) const
{
    const QPaintDevice *device = painter->device();
    // At true size, a 210 mm page at 96 dpi becomes 210 / 25.4 * 96 ≈ 794 px wide.
    paintPage(painter, page, fullPageRect(m_d->doc.page, deviceDpiX(device), deviceDpiY(device)));
}

void ReportRenderer::paintPage(QPainter *painter, int page, const QRectF &target) const
{
    // Nothing is painted for a missing page or a page size of zero or less; the latter would make
    // the scale below divide by zero.
    if (page < 0 || page >= pageCount() || m_d->doc.page.width <= 0 || m_d->doc.page.height <= 0)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    painter->translate(target.topLeft());
    // The scale maps the page's units onto the target: 21000 units into 2480 px gives about 0.118
    // px per unit.
    painter->scale(target.width() / units(m_d->doc.page.width),
                   target.height() / units(m_d->doc.page.height));
    for (const PlacedBand &placed : m_d->pages.at(page))
        m_d->paintBand(painter, placed);
    painter->restore();
}

QImage ReportRenderer::renderPage(int page, double dpi) const
{
    const QRectF target = fullPageRect(m_d->doc.page, dpi, dpi);
    // The image is at least one pixel in each direction and has no alpha, so it is filled white
    // before painting.
    QImage image(std::max(1, qRound(target.width())), std::max(1, qRound(target.height())),
                 QImage::Format_RGB32);
    // Storing the resolution as dots per metre lets deviceDpiX() and deviceDpiY() recover it when
    // the image is painted again with the two-argument paintPage().
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    image.fill(Qt::white);
    QPainter painter(&image);
    paintPage(&painter, page, target);
    painter.end();
    return image;
}

void ReportRenderer::writePdf(const QString &fileName) const
{
    // QSaveFile writes to a temporary file; only commit() replaces the named file. When an
    // exception leaves this function, the uncommitted data is discarded.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw ExportError(fileName, file.errorString());
    writePdf(&file, fileName);
    if (!file.commit())
        throw ExportError(fileName, file.errorString());
}

void ReportRenderer::writePdf(QIODevice *device, const QString &fileName) const
{
    QPdfWriter writer(device);
    writer.setTitle(m_d->doc.title);
    writer.setCreator(QStringLiteral("Velunda"));
    writer.setPageLayout(pageLayoutFor(m_d->doc.page));
    QPainter painter;
    // The writer gives no error text, so ExportError carries an empty message.
    if (!painter.begin(&writer))
        throw ExportError(fileName, QString());
    // The target uses the writer's resolution and the page layout has no margins, so each page
    // fills the whole sheet.
    const QRectF target = fullPageRect(m_d->doc.page, writer.resolution(), writer.resolution());
    for (int page = 0; page < pageCount(); ++page) {
        if (page > 0 && !writer.newPage())
            throw ExportError(fileName, QString());
        paintPage(&painter, page, target);
    }
    if (!painter.end())
        throw ExportError(fileName, QString());
}

// The cache is keyed by the family exactly as requested, so different spellings get separate
// entries with the same result. The mutex guards the static cache against calls from several
// threads.
QString ReportRenderer::resolvedFamily(const QString &family)
{
    static QMutex mutex;
    static QHash<QString, QString> cache;
    QMutexLocker locker(&mutex);
    const auto cached = cache.constFind(family);
    if (cached != cache.constEnd())
        return *cached;

    QString resolved;
    if (!family.isEmpty() && QFontDatabase::hasFamily(family)) {
        resolved = family;
    } else {
        // The metric twins keep every text as wide as in the layout the report was made for.
        static const QHash<QString, QString> twins{
            {QStringLiteral("arial"), QStringLiteral("Liberation Sans")},
            {QStringLiteral("helvetica"), QStringLiteral("Liberation Sans")},
            {QStringLiteral("arial narrow"), QStringLiteral("Liberation Sans Narrow")},
            {QStringLiteral("times new roman"), QStringLiteral("Liberation Serif")},
            {QStringLiteral("times"), QStringLiteral("Liberation Serif")},
            {QStringLiteral("courier new"), QStringLiteral("Liberation Mono")},
            {QStringLiteral("courier"), QStringLiteral("Liberation Mono")},
        };
        // The lookup of a metric twin ignores case.
        const QString twin = twins.value(family.toLower());
        if (!twin.isEmpty() && QFontDatabase::hasFamily(twin))
            resolved = twin;
        else if (QFontDatabase::hasFamily(QStringLiteral("Liberation Sans")))
            resolved = QStringLiteral("Liberation Sans");
        else
            resolved = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    }
    cache.insert(family, resolved);
    return resolved;
}

QFont ReportRenderer::resolvedFont(const Report::FontSpec &spec)
{
    QFont font(resolvedFamily(spec.family));
    font.setStyleHint(QFont::SansSerif);
    // The size is set in units, not points: 10 pt is 3.528 mm, which is 353 units, with a minimum
    // of 1.
    font.setPixelSize(std::max(1, int(std::lround(units(spec.pointSize * kMmPerPoint)))));
    font.setBold(spec.bold);
    font.setItalic(spec.italic);
    // Hinting would fit glyphs to the pixel grid of the largest unit size, not the device's.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QPageLayout ReportRenderer::pageLayoutFor(const Report::PageSetup &page)
{
    const bool landscape = page.orientation() == Report::Orientation::Landscape;
    // For a landscape setup, width and height are swapped, so QPageSize gets the portrait size and
    // the Landscape orientation turns it back. For example, 297 x 210 becomes a 210 x 297 page in
    // landscape.
    const QSizeF portrait =
        landscape ? QSizeF(page.height, page.width) : QSizeF(page.width, page.height);
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(),
                       QPageLayout::Millimeter);
}

} // namespace Render
