/*
 * Shortens text by UTF-16 units, dropping a high surrogate left alone at the cut.
 */
#include "foundation/boundedtext.hpp"

namespace BoundedText
{

QString cut(const QString& text, qsizetype length)
{
  if(text.size() <= length)
    return text;
  if(length > 0 && text.at(length - 1).isHighSurrogate())
    --length;
  return text.left(length) + QChar(0x2026);
}

}
