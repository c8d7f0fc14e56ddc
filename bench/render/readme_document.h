// A realistic README-style document of a requested size: headings, prose with
// links and emphasis, tables, fences in several languages, footnotes, Chinese
// text and dollar math. Deterministic, so runs compare.
#pragma once

#include <cstddef>
#include <string>

namespace tl::bench {

// Appends whole copies of one section template until the text holds at least size bytes, so the
// result can overshoot by up to one section. The opening title and introduction take 45 bytes, so
// a size from 0 to 45 returns them alone and 46 already adds a full section.
inline std::string readme_document(std::size_t size) {
    static const char* const kSection = R"(## Section {n}: Getting started

This project renders **Markdown** quickly and *safely*. See the [guide](https://example.com/guide/{n}) and
the [API reference](docs/api.md#section-{n}) for details; bare links like https://example.com/{n} and
www.example.org work too. Inline `code`, ~~old text~~ and a footnote reference[^n{n}] appear here.

中文段落：这是一个用于测试渲染速度的示例文本，包含**加粗**和*强调*，以及[链接](https://example.cn/{n})。
数学公式 $E = mc^2$ 与 $$\sum_{i=1}^{n} i = \frac{n(n+1)}{2}$$ 保持原样。

| Option | Type | Default | Description |
|:-------|:----:|--------:|-------------|
| `width` | number | 80 | Wrap column for **text** |
| `theme` | string | "light" | One of light, dark |
| `cache` | bool | true | Keep parsed trees |

```cpp
#include <iostream>
int main() { std::cout << "section {n}" << std::endl; return 0; }
```

```python
def section(n: int) -> str:
    return f"section {n}"
```

```js
export const section = (n) => `section ${n}`;
```

1. First step with a [reference link][ref{n}].
2. Second step
   - nested item
   - [ ] an open task
   - [x] a finished task

> A block quote with *emphasis* and a line
> that continues here.

[ref{n}]: https://example.com/ref/{n} "Reference {n}"
[^n{n}]: The footnote for section {n}, with `code`.

)";
    std::string doc = "# Project title\n\nAn introduction paragraph.\n\n";
    // Numbering starts at 1 and differs per section, which keeps footnote labels and link
    // references such as [^n3] and [ref3] distinct across the document.
    for (std::size_t n = 1; doc.size() < size; ++n) {
        std::string section = kSection;
        const std::string number = std::to_string(n);
        // Searching again from the start ends because digits can never form a new placeholder. The
        // formula's upper bound and the code samples match too: in section 3, ^{n} becomes ^3.
        for (std::size_t at; (at = section.find("{n}")) != std::string::npos;) section.replace(at, 3, number);
        doc += section;
    }
    return doc;
}

}  // namespace tl::bench
