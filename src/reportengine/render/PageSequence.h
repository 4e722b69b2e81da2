#pragma once

#include <functional>
#include <memory>

class QPagedPaintDevice;
class QPainter;

namespace Render {

class ReportRenderer;

// The pages of many reports one after another on one device: a single print job on a printer,
// a single file on a PDF writer. Each report is painted when it is added, so the caller can
// lay out one report at a time and a batch of thousands needs the memory of one. The device
// takes the page size of each report; the first report begins the job. Pages are painted from
// the paper's corner: a printer must be set to full page before.
class PageSequence
{
public:
    // abortJob discards a begun job on the device (a printer's abort); it is called when the
    // sequence is cancelled.
    explicit PageSequence(QPagedPaintDevice *device, std::function<void()> abortJob = {});
    ~PageSequence(); // cancels a job that was begun and not finished
    PageSequence(const PageSequence &) = delete;
    PageSequence &operator=(const PageSequence &) = delete;

    // False when the device could not begin the job or take another page.
    bool add(const ReportRenderer &renderer);
    // Ends the job; false when the device failed. A job without pages ends without one.
    bool finish();
    // Abandons the job: abortJob discards it, a writer without one is left an unfinished file.
    void cancel();

    int pageCount() const { return m_pages; }

private:
    QPagedPaintDevice *m_device;
    std::function<void()> m_abortJob;
    std::unique_ptr<QPainter> m_painter;
    int m_pages = 0;
};

} // namespace Render
