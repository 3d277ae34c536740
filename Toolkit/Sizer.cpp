// Sizers: strategy selection, adding children, weight resolution, layout and fitting.
#include "Toolkit/Sizer.h"

#include "Toolkit/App.h"
#include "Toolkit/Backend.h"
#include "Toolkit/SizerLayout.h"

namespace Toolkit {

gui_sizer::gui_sizer(uint32_t styleFlags, int32_t count)
    : m_count(count > 0 ? count : 1)
{
    m_styleFlags = styleFlags;
    m_currentSize = { 0, 0 };
    m_childrenMinSize = { 0, 0 };
    if (gui_backend* backend = gui_backend::get())
        m_impl = backend->make_sizer_impl();
    if (m_impl)
        m_native = m_impl->create(this, styleFlags);
    subclass_window(true);
}

gui_sizer::~gui_sizer() = default;

// The strategy is configured even without a window, so that a sizer can lay out window-less children.
void gui_sizer::subclass_window(bool)
{
    gui_container::subclass_window(true);
    configure();
}

void gui_sizer::configure()
{
    m_layout = gui_sizer_layout::make(m_styleFlags, m_count);
    if (!m_layout)
        gui_app::report_error("This is not a supported sizer configuration.");
}

gui_size gui_sizer::get_best_size()
{
    return get_natural_size() + border_extent();
}

uint8_t gui_sizer::get_border_flags() const
{
    if (m_parent && m_parent->get_kind() == gui_kind_window)
        return gui_border_none;
    return gui_container::get_border_flags();
}

void gui_sizer::set_style_flags(uint32_t flags)
{
    m_styleFlags = flags;
    configure();
}

// The grid and the table divide by the count.
void gui_sizer::set_column_count(int32_t count)
{
    m_count = count > 0 ? count : 1;
    configure();
}

void gui_sizer::add_child(gui_widget* child, uint8_t alignment, int32_t weight, bool relayout)
{
    if (!child || child->has_parent())
        return;
    if (!can_hold(child)) {
        gui_app::report_error("Widget tree too deep.");
        return;
    }
    adopt_child(child, alignment, weight);
    if (m_layout)
        m_childrenMinSize = m_layout->add_to_min(child, m_childrenMinSize, int32_t(m_children.size()));
    m_layoutPending = true;
    if (!relayout)
        return;
    gui_size size = m_currentSize.max(m_childrenMinSize);
    resize(size.width, size.height, true);
    layout();
    if (gui_container* parent = get_parent_container()) {
        parent->set_layout_pending(true);
        parent->fit(false);
    }
}

void gui_sizer::fit(bool force)
{
    // Without a strategy there is nothing to measure.
    if ((m_styleFlags & gui_sizer_manual) || !m_layout)
        return;
    fit_to(m_layout->min_size(m_children), force);
}

void gui_sizer::layout()
{
    if ((m_styleFlags & gui_sizer_manual) || m_children.empty() || !m_layout) {
        m_layoutPending = false;
        return;
    }
    gui_size available = m_currentSize;
    gui_size total, fixed, weights;
    if (m_styleFlags & (gui_sizer_column | gui_sizer_row))
        resolve_weights(available, total, fixed, weights);
    m_layout->layout_children(m_children, available, total, fixed, weights);
    m_layoutPending = false;
}

void gui_sizer::resolve_weights(gui_size available, gui_size& total, gui_size& fixed, gui_size& weights)
{
    const bool column = m_styleFlags & gui_sizer_column;
    const bool row = m_styleFlags & gui_sizer_row;
    fixed = { 0, 0 };
    weights = { 0, 0 };
    for (gui_widget* child : m_children) {
        int32_t weight = child->get_weight();
        uint8_t alignment = child->get_alignment();
        if (column && (weight == 0 || !(alignment & gui_align_expand_y)))
            fixed.height += child->get_size().height;
        if (row && (weight == 0 || !(alignment & gui_align_expand_x)))
            fixed.width += child->get_size().width;
        if (alignment & gui_align_expand_y)
            weights.height += weight;
        if (alignment & gui_align_expand_x)
            weights.width += weight;
    }
    for (gui_widget* child : m_children)
        child->set_clamp_marks(0);
    // Each pass clamps at least one more component or ends, so this stops within 2n + 1 passes.
    bool changed;
    do {
        total = { 0, 0 };
        changed = false;
        for (gui_widget* child : m_children) {
            int32_t weight = child->get_weight();
            uint8_t alignment = child->get_alignment();
            gui_size best = child->get_best_size();
            if (weight <= 0 || !(alignment & (gui_align_expand_x | gui_align_expand_y))) {
                total += best;
                continue;
            }
            uint8_t marks = child->get_clamp_marks();
            auto share = [&](uint8_t mark, uint8_t expand, int32_t bestLength, int32_t space, int32_t fixedLength,
                             int32_t weightSum, int32_t currentLength) {
                if (marks & mark)
                    return bestLength;
                if (alignment & expand)
                    return weightSum > 0 ? weight * (space - fixedLength) / weightSum : bestLength;
                return currentLength;
            };
            gui_size current = child->get_size();
            gui_size s(share(gui_clamp_width, gui_align_expand_x, best.width, available.width, fixed.width,
                           weights.width, current.width),
                share(gui_clamp_height, gui_align_expand_y, best.height, available.height, fixed.height, weights.height,
                    current.height));
            if (s.width < best.width) {
                fixed.width += best.width;
                marks |= gui_clamp_width;
                if (alignment & gui_align_expand_x)
                    weights.width -= weight;
                changed = true;
            }
            if (s.height < best.height) {
                fixed.height += best.height;
                marks |= gui_clamp_height;
                if (alignment & gui_align_expand_y)
                    weights.height -= weight;
                changed = true;
            }
            child->set_clamp_marks(marks);
            total += s;
        }
    } while (changed);
}

} // namespace Toolkit
