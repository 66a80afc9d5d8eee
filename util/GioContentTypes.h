// File types as the desktop knows them: the GIO content type a file name
// suggests and the freedesktop icon names of a content type. GIO is bound
// at run time (GTK loads it anyway), so nothing here needs its headers; it
// belongs with the windows, whose toolkit brings GIO along. Any thread;
// every answer is empty when GIO cannot be loaded.
#pragma once

#include <string>
#include <vector>

// The content type GIO guesses from the name alone ("image/jpeg" for
// "x.jpg"); texts are UTF-8.
std::string ContentTypeForFileName(const std::string& name);

// The icon names of the content type, the most fitting first; the generic
// icon name comes last when it is not among them.
std::vector<std::string> IconNamesForContentType(const std::string& type);

// The description the desktop shows for the content type ("JPEG image").
std::string ContentTypeDescription(const std::string& type);

constexpr const char* kFolderContentType = "inode/directory";
