// The six layout strategies of the sizer: row, column, uniform grid, table, fill and manual.
#include "Toolkit/SizerLayout.h"

#include "Toolkit/Sizer.h"

#include <algorithm>

namespace Toolkit {

void gui_sizer_layout::place(gui_widget* child, gui_point position, gui_size size)
{
    gui_size best = child->get_best_size();
    gui_point at;
    gui_widget::align_in_area(child->get_alignment(), position, size, at, best);
    child->set_outer_position(at.x, at.y);
    child->apply_size(best.width, best.height, true);
}

namespace {

// Rows and columns are the same strategy along different axes: "along" is the stacking direction.
class LineLayout : public gui_sizer_layout {
public:
    explicit LineLayout(bool vertical)
        : m_vertical(vertical)
    {
    }

    void layout_children(const std::vector<gui_widget*>& children, gui_size available, gui_size total, gui_size fixed,
        gui_size weights) override
    {
        const uint8_t clamp = m_vertical ? gui_clamp_height : gui_clamp_width;
        const uint8_t expand = m_vertical ? gui_align_expand_y : gui_align_expand_x;
        int32_t leftover = along(available) - along(total);
        int32_t offset = 0;
        for (size_t i = 0; i < children.size(); ++i) {
            gui_widget* child = children[i];
            gui_size best = child->get_best_size();
            int32_t length;
            if (child->get_clamp_marks() & clamp)
                length = along(best);
            else if (child->get_weight() > 0 && (child->get_alignment() & expand)) {
                length = along(weights) <= 0 ? along(best)
                                             : child->get_weight() * (along(available) - along(fixed)) / along(weights);
                // The remainder of the division goes to the first child, and only when it expands.
                if (i == 0)
                    length += leftover;
            } else
                length = std::max(along(child->get_size()), along(best));
            if (m_vertical)
                place(child, { 0, offset }, { available.width, length });
            else
                place(child, { offset, 0 }, { length, available.height });
            offset += length;
        }
    }

    gui_size min_size(const std::vector<gui_widget*>& children) override
    {
        gui_size minimum(0, 0);
        for (size_t i = 0; i < children.size(); ++i)
            minimum = add_to_min(children[i], minimum, int32_t(i + 1));
        return minimum;
    }

    gui_size add_to_min(gui_widget* child, gui_size minimum, int32_t) override
    {
        gui_size best = child->get_best_size();
        if (m_vertical)
            return { std::max(minimum.width, best.width), minimum.height + best.height };
        return { minimum.width + best.width, std::max(minimum.height, best.height) };
    }

private:
    int32_t along(gui_size s) const { return m_vertical ? s.height : s.width; }

    bool m_vertical;
};

class GridLayout : public gui_sizer_layout {
public:
    explicit GridLayout(int32_t columns)
        : m_columns(columns)
    {
    }

    void layout_children(
        const std::vector<gui_widget*>& children, gui_size available, gui_size, gui_size, gui_size) override
    {
        int32_t count = int32_t(children.size());
        int32_t rows = (count - 1) / m_columns + 1;
        gui_size cell(available.width / m_columns, available.height / rows);
        gui_size remainder = available - gui_size(cell.width * m_columns, cell.height * rows);
        for (int32_t i = 0; i < count; ++i) {
            int32_t column = i % m_columns;
            int32_t row = i / m_columns;
            gui_size slot = cell;
            if (column == m_columns - 1)
                slot.width += remainder.width;
            if (row == rows - 1)
                slot.height += remainder.height;
            place(children[i], { column * cell.width, row * cell.height }, slot);
        }
    }

    gui_size min_size(const std::vector<gui_widget*>& children) override
    {
        m_cell = gui_size();
        m_minimum = gui_size(0, 0);
        for (size_t i = 0; i < children.size(); ++i)
            m_minimum = add_to_min(children[i], m_minimum, int32_t(i + 1));
        return m_minimum;
    }

    gui_size add_to_min(gui_widget* child, gui_size, int32_t childCount) override
    {
        m_cell = m_cell.max(child->get_best_size());
        int32_t rows = (childCount + m_columns - 1) / m_columns;
        m_minimum = { m_cell.width * m_columns, m_cell.height * rows };
        return m_minimum;
    }

private:
    int32_t m_columns;
    gui_size m_cell;
    gui_size m_minimum { 0, 0 };
};

class TableLayout : public gui_sizer_layout {
public:
    explicit TableLayout(int32_t columns)
        : m_columns(columns)
    {
    }

    void layout_children(
        const std::vector<gui_widget*>& children, gui_size available, gui_size, gui_size, gui_size) override
    {
        gui_size extra = available - measure(children);
        gui_point p(0, 0);
        for (size_t k = 0; k < children.size(); ++k) {
            gui_widget* child = children[k];
            const Track& column = m_columnTracks[k % m_columns];
            const Track& row = m_rowTracks[k / m_columns];
            uint8_t alignment = child->get_alignment();
            // An expanding item is counted in its row and column, so the divisors are never 0.
            int32_t width = column.length;
            if (alignment & gui_align_expand_x)
                width += extra.width / row.expandX;
            int32_t height = row.length;
            if (alignment & gui_align_expand_y)
                height += extra.height / column.expandY;
            place(child, p, { width, height });
            p.x += width;
            if ((k + 1) % m_columns == 0) {
                p.y += height;
                p.x = 0;
            }
        }
    }

    gui_size min_size(const std::vector<gui_widget*>& children) override { return measure(children); }

    gui_size add_to_min(gui_widget*, gui_size minimum, int32_t) override { return minimum; }

private:
    struct Track {
        int32_t length = 0;
        int32_t expandX = 0;
        int32_t expandY = 0;
    };

    gui_size measure(const std::vector<gui_widget*>& children)
    {
        size_t count = children.size();
        size_t rows = count == 0 ? 0 : (count - 1) / m_columns + 1;
        m_columnTracks.assign(m_columns, {});
        m_rowTracks.assign(rows, {});
        for (size_t i = 0; i < count; ++i) {
            Track& column = m_columnTracks[i % m_columns];
            Track& row = m_rowTracks[i / m_columns];
            gui_size best = children[i]->get_best_size();
            uint8_t alignment = children[i]->get_alignment();
            if (alignment & gui_align_expand_x)
                ++column.expandX, ++row.expandX;
            if (alignment & gui_align_expand_y)
                ++row.expandY, ++column.expandY;
            column.length = std::max(column.length, best.width);
            row.length = std::max(row.length, best.height);
        }
        gui_size minimum(0, 0);
        for (const Track& column : m_columnTracks)
            minimum.width += column.length;
        for (const Track& row : m_rowTracks)
            minimum.height += row.length;
        return minimum;
    }

    int32_t m_columns;
    std::vector<Track> m_columnTracks;
    std::vector<Track> m_rowTracks;
};

class FillLayout : public gui_sizer_layout {
public:
    void layout_children(
        const std::vector<gui_widget*>& children, gui_size available, gui_size, gui_size, gui_size) override
    {
        if (children.empty())
            return;
        gui_widget* first = children.front();
        place(first, first->get_outer_position(), first->get_best_size().max(available));
    }

    gui_size min_size(const std::vector<gui_widget*>&) override { return { 0, 0 }; }

    gui_size add_to_min(gui_widget* child, gui_size minimum, int32_t) override
    {
        gui_size best = child->get_best_size();
        return { minimum.width + best.width, std::max(minimum.height, best.height) };
    }
};

class ManualLayout : public gui_sizer_layout {
public:
    void layout_children(const std::vector<gui_widget*>&, gui_size, gui_size, gui_size, gui_size) override { }
    gui_size min_size(const std::vector<gui_widget*>&) override { return {}; }
    gui_size add_to_min(gui_widget*, gui_size minimum, int32_t) override { return minimum; }
};

} // namespace

std::unique_ptr<gui_sizer_layout> gui_sizer_layout::make(uint32_t flags, int32_t count)
{
    if (flags & gui_sizer_grid)
        return std::make_unique<GridLayout>(count);
    if (flags & gui_sizer_table)
        return std::make_unique<TableLayout>(count);
    if (flags & gui_sizer_row)
        return std::make_unique<LineLayout>(false);
    if (flags & gui_sizer_column)
        return std::make_unique<LineLayout>(true);
    if (flags & gui_sizer_manual)
        return std::make_unique<ManualLayout>();
    if (flags & gui_sizer_fill)
        return std::make_unique<FillLayout>();
    return nullptr;
}

} // namespace Toolkit
