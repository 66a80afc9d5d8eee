// Extension records: optional data attached to items and catalogs, found by
// their exact, case-sensitive name. A record is made whole and then shared.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Main/MakeCatalogPreset.h"
#include "libfqx/dict/fqx_dict.h"

namespace hdx {

class CatalogItem;

class CatalogExtension {
 public:
  virtual ~CatalogExtension() = default;
  virtual std::wstring GetName() const { return L"CatalogExtension"; }
};

using CatalogExtensionPtr = std::shared_ptr<CatalogExtension>;

// Offsets of the item's thumbnail records in the thumbnail store.
class CatalogExtensionThumb : public CatalogExtension {
 public:
  std::wstring GetName() const override { return L"Thumbnail"; }
  void AddThumb(uint32_t offset) { m_offsets.push_back(offset); }
  std::vector<uint32_t> m_offsets;
};

// EXIF values keyed by the EXIF reader's key names.
class CatalogExtensionExif : public CatalogExtension {
 public:
  std::wstring GetName() const override { return L"Exif"; }
  FqxDict m_dict;
};

// Tag and stream data of an MP3 or Ogg file.
class CatalogExtensionMp3Tag : public CatalogExtension {
 public:
  std::wstring GetName() const override { return L"Mp3Tag"; }
  std::wstring GetTrack() const { return m_track; }
  std::wstring GetArtist() const { return m_artist; }
  std::wstring GetAlbum() const { return m_album; }
  std::wstring GetComment() const { return m_comment; }
  std::wstring GetGenre() const { return m_genre; }
  void SetTrack(const wchar_t* text) { m_track = text ? text : L""; }
  void SetArtist(const wchar_t* text) { m_artist = text ? text : L""; }
  void SetAlbum(const wchar_t* text) { m_album = text ? text : L""; }
  void SetComment(const wchar_t* text) { m_comment = text ? text : L""; }
  void SetGenre(const wchar_t* text) { m_genre = text ? text : L""; }

  int Channels = 0;
  int BitRate = 0;
  int SampleRate = 0;
  int Length = 0;
  int Year = 0;
  int TrackNo = 0;

 private:
  std::wstring m_track, m_artist, m_album, m_comment, m_genre;
};

// One codec summary text.
class CatalogExtensionVideoCodec : public CatalogExtension {
 public:
  std::wstring GetName() const override { return L"VideoCodec"; }
  void SetText(const wchar_t* text) { m_text = text ? text : L""; }
  const std::wstring& GetText() const { return m_text; }

 private:
  std::wstring m_text;
};

// Container text and the video, audio and extra stream descriptions.
class CatalogExtensionVideoCodec2 : public CatalogExtension {
 public:
  std::wstring GetName() const override { return L"VideoCodec2"; }
  std::wstring m_container;
  std::vector<std::wstring> m_video;
  std::vector<std::wstring> m_audio;
  std::vector<std::wstring> m_extra;
};

// The member's path inside its archive; kept in memory only.
class CatalogExtensionArchiveName : public CatalogExtension {
 public:
  explicit CatalogExtensionArchiveName(std::wstring path = {}) : m_path(std::move(path)) {}
  std::wstring GetName() const override { return L"ArchiveName"; }
  std::wstring GetEntryPath() const { return m_path; }

 private:
  std::wstring m_path;
};

// The settings a catalog was built with.
class CatalogExtensionMakeCatalogPreset : public CatalogExtension {
 public:
  explicit CatalogExtensionMakeCatalogPreset(MakeCatalogPreset preset = {}) : m_preset(std::move(preset)) {}
  std::wstring GetName() const override { return L"MakeCatalogPreset"; }
  MakeCatalogPreset m_preset;
};

// The fields of a disc's physical format information, packed into the
// 32-byte block the document stores byte for byte.
struct DvdPhysicalFormatInfo {
  uint8_t BookVersion = 0, BookType = 0, MaximumRate = 0, DiskSize = 0;
  uint8_t LayerType = 0, TrackPath = 0, NumberOfLayers = 0, TrackDensity = 0, LinearDensity = 0;
  uint32_t StartingDataSector = 0, EndDataSector = 0, EndLayerZeroSector = 0;
  uint8_t BCA = 0;

  // From the response of READ DVD STRUCTURE format 0 (big-endian fields);
  // false when the response is too short.
  static bool FromResponse(const uint8_t* response, size_t size, DvdPhysicalFormatInfo* out);
  std::array<uint8_t, 32> Pack() const;
  static DvdPhysicalFormatInfo Unpack(const std::array<uint8_t, 32>& block);
};

struct DvdPreRecordedInfo {
  uint8_t DiscApplicationCode = 0, DiscPhysicalCode = 0;
  uint32_t LastAddressOfDataRecordableArea = 0;
  uint8_t ExtensionCode = 0, PartVersion = 0, OpcSuggestedCode = 0, WavelengthCode = 0;
  uint32_t WriteStrategyCode = 0;
  std::array<uint8_t, 18> ManufacturerId{};

  // From the response of READ DVD STRUCTURE format 0x0E.
  static bool FromResponse(const uint8_t* response, size_t size, DvdPreRecordedInfo* out);
  std::array<uint8_t, 33> Pack() const;
  static DvdPreRecordedInfo Unpack(const std::array<uint8_t, 33>& block);
};

class CatalogExtensionDvdPhysicalFormatInfo : public CatalogExtension {
 public:
  std::wstring GetName() const override { return L"DvdPhysicalFormatInformation"; }
  std::array<uint8_t, 32> m_block{};
};

class CatalogExtensionDvdPreRecordedInfoInLeadIn : public CatalogExtension {
 public:
  std::wstring GetName() const override { return L"DvdPreRecordedInformationInLeadIn"; }
  std::array<uint8_t, 33> m_block{};
};

// The item's "Mp3Tag" record, or null; the item keeps ownership.
CatalogExtensionMp3Tag* GetMp3TagExtension(const CatalogItem* item);

}  // namespace hdx
