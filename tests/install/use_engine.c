/* A C program that uses the installed engine with its default options: what the drawing is, then
   its text items. */
#include <stdio.h>

#include <vellumex/common/ovkcore.h>

static int count_item(void* context, const OvkTextItem* item) {
  ++*(int*)context;
  if (item->tag_length != 0) printf("%s=%s\n", item->tag, item->text);
  return 0;
}

static int discard(void* context, const void* data, size_t length) {
  (void)context;
  (void)data;
  (void)length;
  return 0;
}

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  DrawingInfo info;
  if (DescribeDrawing(argv[1], &info) != 0) return 1;
  ExtractOptions options;
  OvkInitOptions(&options); /* UTF-8, English, a line feed after each text */
  int items = 0;
  OvkItemSink sink = {count_item, &items};
  OvkOutStream stream = {discard, NULL};
  const int code = GetTextItems_V4(argv[1], &stream, &sink, &options, NULL);
  printf("%s %s %s: %d items, %s\n", info.format, info.version, OvkStatusWord(OvkStatusOfCode(code)), items,
         OvkCodeWord(code));
  return code == 0 && items > 0 ? 0 : 1;
}
