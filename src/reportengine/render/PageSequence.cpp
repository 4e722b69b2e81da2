/*
 * Paints the pages of several renderers in sequence onto one paged device, beginning the painter
 * only when the first page arrives, so a sequence without pages never opens a job. Each later page
 * is started with newPage(), after the device has taken that report's page layout. finish() ends
 * the job normally; cancel(), which the destructor also calls, first runs the abort callback and
 * then ends the painter. A sequence that has already finished has no painter left, so the
 * destructor does nothing.
 */
#include "reportengine/render/PageSequence.h"

#include "reportengine/render/ReportRenderer.h"

#include <QPagedPaintDevice>
#include <QPainter>

namespace Render {

PageSequence::PageSequence(QPagedPaintDevice *device, std::function<void()> abortJob)
    : m_device(device), m_abortJob(std::move(abortJob))
{ }

PageSequence::~PageSequence()
{
    cancel();
}

bool PageSequence::add(const ReportRenderer &renderer)
{
    const Report::PageSetup &page = renderer.document().page;
    // Full page in device pixels, with no margins: a page 210 mm wide at 300 dpi gives 210 / 25.4
    // * 300 ≈ 2480 px.
    const QRectF target(0, 0, page.width / 25.4 * m_device->logicalDpiX(),
                        page.height / 25.4 * m_device->logicalDpiY());
    for (int p = 0; p < renderer.pageCount(); ++p) {
        // A printer that does not offer the paper keeps its own; the page is still painted at
        // true size.
        m_device->setPageLayout(ReportRenderer::pageLayoutFor(page));
        if (!m_painter) {
            m_painter = std::make_unique<QPainter>();
            if (!m_painter->begin(m_device)) {
                // Dropping the failed painter means a later add() tries begin() again and finish()
                // returns true.
                m_painter.reset();
                return false;
            }
        } else if (!m_device->newPage()) {
            return false;
        }
        renderer.paintPage(m_painter.get(), p, target);
        ++m_pages;
    }
    return true;
}

bool PageSequence::finish()
{
    if (!m_painter)
        return true;
    const bool done = m_painter->end();
    m_painter.reset();
    return done;
}

void PageSequence::cancel()
{
    if (!m_painter)
        return;
    if (m_abortJob)
        m_abortJob();
    m_painter->end();
    m_painter.reset();
}

} // namespace Render
